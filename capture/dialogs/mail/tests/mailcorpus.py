#!/usr/bin/python3
# The mail corpus of the mail parser's check, made and read by Python's email
# package.
#   mailcorpus.py generate DIR COUNT [SEED]   writes DIR/NNNNN.eml
#   mailcorpus.py compare DIR OURS.json      reads every DIR/*.eml with the
#       email package and compares subject, from, to, date (the instant), text
#       and HTML body and attachment names with what the program read (a JSON
#       list of objects with those keys and "file"); a mail where Python
#       reports a defect is only counted. Prints the differences, exits 1 when
#       there is one.
#   mailcorpus.py time DIR                   reads every DIR/*.eml as the
#       program does (header values, date, text and HTML body, attachment
#       names) and prints the seconds it took (the benchmark's other side).
import base64
import codecs
import email
import email.utils
import json
import os
import random
import re
import sys
from datetime import datetime, timedelta, timezone
from email import policy
from email.header import Header
from email.message import EmailMessage

TEXTS = {
    'utf-8': 'Grüße aus München, Привет, 日本語 und 😀',
    'iso-8859-1': 'Grüße aus München',
    'iso-8859-2': 'Zażółć gęślą jaźń',
    'iso-8859-5': 'Привет, мир',
    'iso-8859-7': 'Γειά σου κόσμε',
    'iso-8859-15': 'Preis 5 € für Grüße',
    'windows-1250': 'Příliš žluťoučký kůň',
    'windows-1251': 'Съешь же ещё этих мягких булок',
    'windows-1252': 'Anführung „so“ und 5 €',
    'koi8-r': 'Привет из Москвы',
    'iso-2022-jp': '日本語のテキストです',
    'big5': '中文測試郵件',
}
CTES = ['7bit', '8bit', 'quoted-printable', 'base64']


def body_text(rnd, cs):
    lines = [TEXTS[cs] + ' ' + str(rnd.randrange(1000)) for _ in range(rnd.randrange(1, 6))]
    if rnd.random() < 0.3:
        lines.append('eine sehr lange Zeile ' * 8)
    if rnd.random() < 0.2:
        lines.append('=3D kein Code = und =Z')
    return '\n'.join(lines) + '\n'


def set_text(part, rnd, cs, subtype='plain', text=None):
    text = text if text is not None else body_text(rnd, cs)
    ctes = [c for c in CTES if not (c == '7bit' and cs not in ('iso-2022-jp',))]
    if subtype == 'html':
        text = '<html><body><p>' + text.replace('\n', '<br>') + '</p></body></html>\n'
    part.set_content(text, subtype=subtype, charset=cs, cte=rnd.choice(ctes))


def header(rnd, text, cs, name):
    return Header(text, cs, header_name=name).encode(maxlinelen=rnd.choice([40, 76, 200]))


def random_date(rnd):
    zone = timezone(timedelta(minutes=rnd.choice([-480, -300, -150, 0, 60, 120, 330, 600])))
    dt = datetime(1995, 1, 1, tzinfo=timezone.utc) + timedelta(seconds=rnd.randrange(1_000_000_000))
    text = email.utils.format_datetime(dt.astimezone(zone))
    if rnd.random() < 0.1:
        text = email.utils.format_datetime(dt.astimezone(timezone.utc)).replace('+0000', 'GMT')
    return text


def attachment_name(rnd):
    return rnd.choice(['plan.pdf', 'Angebot Gewächshaus Nord.pdf', 'Übersicht;Ä "x".txt', 'смета.xlsx',
                       'ein sehr langer Name einer Anlage mit Umlauten äöü und noch mehr Text ' * 2 + '.doc',
                       '日本語の資料.docx'])


def make_message(rnd, i):
    cs = rnd.choice(list(TEXTS))
    msg = EmailMessage(policy=policy.default)
    kind = i % 6
    if kind == 0:
        set_text(msg, rnd, cs)
    elif kind == 1:
        set_text(msg, rnd, cs)
        msg.add_alternative(TEXTS[cs], subtype='html')
        set_text(msg.get_payload()[1], rnd, rnd.choice(list(TEXTS)), 'html')
    elif kind == 2:
        # three deep: mixed > alternative > related
        set_text(msg, rnd, cs)
        msg.add_alternative('<p>x</p>', subtype='html')
        html = msg.get_payload()[1]
        set_text(html, rnd, cs, 'html')
        html.add_related(b'\x89PNG\r\n\x1a\nxxxx', 'image', 'png', cid='<bild@x>', filename='bild.png')
        msg.add_attachment(bytes(range(256)) * rnd.randrange(1, 20), 'application', 'octet-stream',
                           filename=attachment_name(rnd))
    elif kind == 3:
        set_text(msg, rnd, cs)
        for _ in range(rnd.randrange(1, 4)):
            msg.add_attachment(TEXTS[cs], filename=attachment_name(rnd))
    elif kind == 4:
        inner = EmailMessage(policy=policy.default)
        inner['Subject'] = 'Innere Mail ' + TEXTS['utf-8']
        inner['From'] = 'innen@example.org'
        set_text(inner, rnd, cs)
        set_text(msg, rnd, 'utf-8')
        if rnd.random() < 0.5:
            msg.add_attachment(inner)
        else:
            msg.add_attachment(inner, filename='weitergeleitet.eml')
    else:
        set_text(msg, rnd, cs, 'html')
    del msg['MIME-Version']
    subject_cs = rnd.choice(list(TEXTS))
    raw_headers = [
        'Subject: ' + header(rnd, TEXTS[subject_cs] + ' ' + str(i), subject_cs, 'Subject'),
        'From: ' + header(rnd, 'Erika Müller', rnd.choice(['utf-8', 'iso-8859-1', 'windows-1252']), 'From')
        + ' <erika.' + str(i) + '@example.org>',
        'To: ' + header(rnd, TEXTS[rnd.choice(['koi8-r', 'windows-1251', 'utf-8'])][:12], 'utf-8', 'To')
        + ' <b' + str(i) + '@example.org>, c@example.org',
        'Date: ' + random_date(rnd),
        'MIME-Version: 1.0',
    ]
    if rnd.random() < 0.1:
        raw_headers[0] = 'Subject:' + raw_headers[0][len('Subject: '):]   # no blank after the colon
    linesep = rnd.choice(['\n', '\r\n'])
    body = msg.as_bytes(policy=policy.default.clone(linesep=linesep))
    head = linesep.join(h.replace('\r\n', '\n').replace('\n', linesep) for h in raw_headers) + linesep
    return head.encode('ascii') + body


def broken_message(rnd, i):
    linesep = rnd.choice([b'\n', b'\r\n'])
    kind = i % 7
    lines = [b'Subject: =?utf-8?Q?Gr=C3=BC=C3=9Fe?=', b'From: a@example.org', b'To: b@example.org',
             b'Date: Mon, 3 Dec 2001 10:15:00 +0100']
    if kind == 0:   # no MIME-Version: the raw text stays
        return linesep.join(lines + [b'', b'Text ohne MIME =?utf-8?Q?x?=', b''])
    if kind == 1:   # no empty line
        return linesep.join(lines + [b'MIME-Version: 1.0', b'Hier beginnt der Text ohne Leerzeile', b'zweite Zeile'])
    if kind == 2:   # unclosed boundary
        return linesep.join(lines + [b'MIME-Version: 1.0', b'Content-Type: multipart/mixed; boundary=b', b'',
                                     b'--b', b'Content-Type: text/plain', b'', b'offen'])
    if kind == 3:   # bad encodings
        return linesep.join([b'Subject: =?utf-8?Q?a=ZZ?= =?utf-8?B?w59?= =?x-none?Q?y?=', b'MIME-Version: 1.0',
                             b'Content-Transfer-Encoding: base64', b'', b'!!!', b''])
    if kind == 4:   # endless header line, NUL bytes
        return b'Subject: ' + b'x' * 200000 + linesep + b'MIME-Version: 1.0' + linesep + linesep + b'a\0b' + linesep
    if kind == 5:   # garbage header lines
        return linesep.join([b'Das ist kein Header', b': leer', b'Subject: spaet', b'', b'Text'])
    return linesep.join(lines + [b'MIME-Version: 1.0', b'Content-Type: multipart/mixed', b'', b'ohne Grenze'])


def generate(folder, count, seed):
    rnd = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        data = broken_message(rnd, i) if i % 10 == 9 else make_message(rnd, i)
        with open(os.path.join(folder, '%05d.eml' % i), 'wb') as f:
            f.write(data)


def all_defects(msg):
    found = list(msg.defects)
    for name in ('subject', 'from', 'to', 'date'):
        value = msg[name]
        if value is not None and getattr(value, 'defects', None):
            found += list(value.defects)
    for part in msg.walk():
        if part is not msg:
            found += list(part.defects)
    return found


def leaves(part):
    if part.get_content_maintype() == 'multipart' and part.is_multipart():
        for p in part.get_payload():
            yield from leaves(p)
    else:
        yield part


def expected(raw):
    msg = email.message_from_bytes(raw, policy=policy.default)
    if all_defects(msg):
        return None
    if msg['MIME-Version'] is None:
        old = email.message_from_bytes(raw, policy=policy.compat32)
        unfold = lambda v: re.sub(r'\r?\n(?=[ \t])', '', str(v or '')).strip()
        return {'subject': unfold(old['Subject']), 'from': unfold(old['From']), 'to': unfold(old['To']),
                'text': old.get_payload(), 'html': '', 'attachments': [], 'date': date_of(msg), 'mime': False}
    result = {'subject': str(msg['subject'] or ''), 'from': str(msg['from'] or ''), 'to': str(msg['to'] or ''),
              'text': None, 'html': None, 'attachments': [], 'date': date_of(msg)}
    for part in leaves(msg):
        name = part.get_filename()
        if name is not None:
            result['attachments'].append(name)
        if name is not None or part.get_content_disposition() == 'attachment':
            continue
        kind = {'text/plain': 'text', 'text/html': 'html'}.get(part.get_content_type())
        if kind and result[kind] is None:
            result[kind] = part.get_content()
    result['text'] = result['text'] or ''
    result['html'] = result['html'] or ''
    return result


ENCODED_WORD = re.compile(r'=\?([^?\s]+)\?([A-Za-z])\?([^?\s]*)\?=')


def rfc2047(value):
    """The value's encoded words decoded as RFC 2047 asks: blanks between two
    encoded words dropped, a word of an unknown charset or with a bad encoding
    kept as written (Python's own readers decode those leniently and keep the
    blanks that their writer puts between the halves of a split word)."""
    def word(m):
        charset, kind, text = m.group(1).split('*')[0], m.group(2).upper(), m.group(3)
        try:
            codecs.lookup(charset)
            if kind == 'B':
                if len(text) % 4:
                    return None
                data = base64.b64decode(text, validate=True)
            elif kind == 'Q':
                if re.search(r'=(?![0-9A-Fa-f]{2})', text):
                    return None
                data = re.sub(rb'=([0-9A-Fa-f]{2})', lambda h: bytes([int(h.group(1), 16)]),
                              text.replace('_', ' ').encode('ascii'))
            else:
                return None
            return data.decode(charset)
        except (LookupError, ValueError, UnicodeError):
            return None
    out, rest, last_end = '', 0, -1
    for m in ENCODED_WORD.finditer(value):
        decoded = word(m)
        if decoded is None:
            continue
        between = value[rest:m.start()]
        if not (last_end == rest and between.strip() == ''):
            out += between
        out += decoded
        rest = last_end = m.end()
    return (out + value[rest:]).strip()


def raw_header(raw, name):
    old = email.message_from_bytes(raw, policy=policy.compat32)
    value = old[name]
    return None if value is None else re.sub(r'\r?\n(?=[ \t])', '', str(value)).strip()


def date_of(msg):
    value = msg['date']
    dt = getattr(value, 'datetime', None) if value is not None else None
    return None if dt is None or dt.tzinfo is None else int(dt.timestamp())


def lf(text):
    return (text or '').replace('\r\n', '\n')


def compare(folder, ours_file):
    with open(ours_file, encoding='utf-8') as f:
        ours = {o['file']: o for o in json.load(f)}
    files = sorted(n for n in os.listdir(folder) if n.endswith('.eml'))
    compared = skipped = by_rfc2047 = 0
    failures = []
    for name in files:
        with open(os.path.join(folder, name), 'rb') as f:
            raw = f.read()
        if name not in ours:
            failures.append(name + ': not read by the program')
            continue
        exp = expected(raw)
        if exp is None:
            skipped += 1
            continue
        compared += 1
        got = ours[name]
        for key in ('text', 'html'):
            if lf(got[key]) != lf(exp[key]):
                failures.append('%s %s: %r != %r' % (name, key, got[key][:200], exp[key][:200]))
        mime = exp.get('mime', True)
        for key in ('subject', 'from', 'to'):
            theirs = exp[key]
            if key == 'to' and not theirs:
                theirs = raw_header(raw, 'Newsgroups') or '<Mailbox-Besitzer>'
            same = (lambda a, b: a.strip() == b.strip()) if key == 'subject' else \
                (lambda a, b: email.utils.getaddresses([a]) == email.utils.getaddresses([b]))
            if same(got[key], theirs):
                continue
            source = raw_header(raw, key)
            if mime and source is not None and same(got[key], rfc2047(source)):
                by_rfc2047 += 1   # Python's reader differs from RFC 2047 here
                continue
            failures.append('%s %s: %r != %r' % (name, key, got[key], theirs))
        if got['attachments'] != exp['attachments']:
            failures.append('%s attachments: %r != %r' % (name, got['attachments'], exp['attachments']))
        if exp['date'] is not None and got['date'] != exp['date']:
            failures.append('%s date: %r != %r' % (name, got['date'], exp['date']))
    print('compared %d, with defects %d, header values read by RFC 2047 where Python differs %d, differences %d'
          % (compared, skipped, by_rfc2047, len(failures)))
    for line in failures[:60]:
        print(line)
    return 1 if failures or compared < len(files) // 2 else 0


def read_like_program(raw):
    msg = email.message_from_bytes(raw, policy=policy.default)
    values = [str(msg['subject'] or ''), str(msg['from'] or ''), str(msg['to'] or ''), date_of(msg)]
    for part in leaves(msg):
        values.append(part.get_filename())
        if part.get_content_type() in ('text/plain', 'text/html'):
            try:
                values.append(part.get_content())
            except (LookupError, ValueError):
                pass
    return values


def time_reading(folder):
    import time
    files = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith('.eml'))
    start = time.perf_counter()
    for name in files:
        with open(name, 'rb') as f:
            read_like_program(f.read())
    print('%.3f' % (time.perf_counter() - start))


if __name__ == '__main__':
    if sys.argv[1] == 'generate':
        generate(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) > 4 else 45)
    elif sys.argv[1] == 'time':
        time_reading(sys.argv[2])
    else:
        sys.exit(compare(sys.argv[2], sys.argv[3]))
