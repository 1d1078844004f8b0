#!/usr/bin/python3
# The mail parser benchmark's other side, as a Python programmer who wants
# speed writes it: the email package with its compat32 policy (the parser
# without header objects), header values decoded by decode_header, the date by
# parsedate_to_datetime, the text and HTML bodies decoded by their charsets.
# Takes out what the program takes out of every DIR/*.eml and prints the
# seconds it took, timed by the corpus script's own loop (the default
# policy's side of the benchmark), which walks the parts as it does.
#   mailparse_compat32.py DIR
import email
import email.utils
import os
import sys
from email import policy
from email.header import decode_header, make_header

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'capture', 'dialogs', 'mail', 'tests'))
import mailcorpus  # noqa: E402
from mailcorpus import leaves  # noqa: E402


def header_text(msg, name):
    value = msg[name]
    if value is None:
        return ''
    try:
        return str(make_header(decode_header(value)))
    except (LookupError, ValueError, UnicodeError):
        return str(value)


def date_of(msg):
    value = msg['Date']
    try:
        dt = email.utils.parsedate_to_datetime(value) if value else None
    except (TypeError, ValueError, IndexError):
        return None
    return None if dt is None or dt.tzinfo is None else int(dt.timestamp())


def body_text(part):
    data = part.get_payload(decode=True)
    if data is None:
        return ''
    try:
        return data.decode(part.get_content_charset() or 'us-ascii', 'replace')
    except LookupError:
        return data.decode('latin-1')


def read(raw):
    msg = email.message_from_bytes(raw, policy=policy.compat32)
    values = [header_text(msg, 'Subject'), header_text(msg, 'From'), header_text(msg, 'To'), date_of(msg)]
    for part in leaves(msg):
        name = part.get_filename()
        values.append(None if name is None else str(make_header(decode_header(name))))
        if part.get_content_type() in ('text/plain', 'text/html'):
            values.append(body_text(part))
    return values


if __name__ == '__main__':
    mailcorpus.read_like_program = read
    mailcorpus.time_reading(sys.argv[1])
