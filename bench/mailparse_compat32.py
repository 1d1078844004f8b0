#!/usr/bin/python3
# The mail parser benchmark's other side, as a Python programmer who wants
# speed writes it: the email package with its compat32 policy (the parser
# without header objects), header values decoded by decode_header, the date by
# parsedate_to_datetime, the text and HTML bodies decoded by their charsets.
# Takes out what the program takes out of every DIR/*.eml and prints the
# seconds it took.
#   mailparse_compat32.py DIR
import email
import email.utils
import os
import sys
import time
from email import policy
from email.header import decode_header, make_header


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


def leaves(part):
    if part.get_content_maintype() == 'multipart' and part.is_multipart():
        for p in part.get_payload():
            yield from leaves(p)
    else:
        yield part


def read(raw):
    msg = email.message_from_bytes(raw, policy=policy.compat32)
    values = [header_text(msg, 'Subject'), header_text(msg, 'From'), header_text(msg, 'To'), date_of(msg)]
    for part in leaves(msg):
        name = part.get_filename()
        values.append(None if name is None else str(make_header(decode_header(name))))
        if part.get_content_type() in ('text/plain', 'text/html'):
            values.append(body_text(part))
    return values


def main(folder):
    files = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith('.eml'))
    start = time.perf_counter()
    for name in files:
        with open(name, 'rb') as f:
            read(f.read())
    print('%.3f' % (time.perf_counter() - start))


if __name__ == '__main__':
    main(sys.argv[1])
