#!/usr/bin/env python3
# Writes the hand-made message files of corpus/msg/ (compound files of 512-byte
# sectors without a mini stream: every stream is 4096 bytes or more, texts
# padded with NULs):
#   plain.msg          subject, sender, body and two recipients, each stream
#                      with a sector chain of its own
#   shared-chains.msg  250 recipient storages whose three text properties all
#                      name the sector chain of the body (128 KB): read
#                      naively, 96 MB for a file of 256 KB
# Run from this folder: python3 make_msg_seeds.py
# The unit tests make a larger one of the second kind with
#   python3 make_msg_seeds.py shared FILE RECIPIENTS BODY_KB
# and a mail in code page 1251 with a delivery time and an attachment with
#   python3 make_msg_seeds.py mail FILE
import struct
import sys

SECTOR = 512
END, FREE, FATSECT, NOSTREAM = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0xFFFFFFFF


def entry(name, kind, left=NOSTREAM, right=NOSTREAM, child=NOSTREAM, start=END, size=0):
    raw = name.encode('utf-16-le') + b'\0\0'
    return (raw.ljust(64, b'\0') + struct.pack('<HBB3I', len(raw), kind, 1, left, right, child)
            + bytes(16) + bytes(4) + bytes(16) + struct.pack('<IQ', start, size))


def balanced(ids, links):
    """A balanced tree of sibling ids (links: id -> (left, right)); its root."""
    if not ids:
        return NOSTREAM
    mid = len(ids) // 2
    links[ids[mid]] = (balanced(ids[:mid], links), balanced(ids[mid + 1:], links))
    return ids[mid]


def compound(top, chains):
    """top: [(name, bytes-or-chain-name)] of streams and [(name, [children])]
    of storages; chains: {chain name: bytes}, the sector chains streams name
    (a stream given as bytes gets a chain of its own)."""
    chains = dict(chains)
    nodes = []   # (name, kind, parent index or None, chain name)

    def walk(items, parent):
        ids = []
        for name, value in items:
            nodes.append([name, 1 if isinstance(value, list) else 2, parent, None])
            me = len(nodes)   # directory id (0 is the root)
            ids.append(me)
            if isinstance(value, list):
                nodes[me - 1].append(walk(value, me))
            else:
                if isinstance(value, bytes):
                    chains[name + '@%d' % me] = value
                    value = name + '@%d' % me
                nodes[me - 1][3] = value
        return ids

    top_ids = walk(top, 0)
    count = len(nodes) + 1
    dir_sectors = (count * 128 + SECTOR - 1) // SECTOR
    chain_sectors = {k: (len(v) + SECTOR - 1) // SECTOR for k, v in chains.items()}
    data_sectors = sum(chain_sectors.values())
    fat_sectors = 1
    while fat_sectors * 128 < fat_sectors + dir_sectors + data_sectors:
        fat_sectors += 1
    first_dir = fat_sectors
    fat = [FATSECT] * fat_sectors + [first_dir + k + 1 for k in range(dir_sectors - 1)] + [END]
    start, data = {}, b''
    for k, v in chains.items():
        first = fat_sectors + dir_sectors + len(data) // SECTOR
        start[k] = first
        fat += [first + i + 1 for i in range(chain_sectors[k] - 1)] + [END]
        data += v.ljust(chain_sectors[k] * SECTOR, b'\0')
    fat += [FREE] * (fat_sectors * 128 - len(fat))
    links = {}
    root_child = balanced(top_ids, links)
    child_root = {}
    for i, node in enumerate(nodes, 1):
        if node[1] == 1:
            child_root[i] = balanced(node[4], links)
    entries = [entry('Root Entry', 5, child=root_child)]
    for i, node in enumerate(nodes, 1):
        left, right = links[i]
        if node[1] == 1:
            entries.append(entry(node[0], 1, left, right, child=child_root[i]))
        else:
            entries.append(entry(node[0], 2, left, right, start=start[node[3]], size=len(chains[node[3]])))
    difat = list(range(fat_sectors)) + [FREE] * (109 - fat_sectors)
    header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + bytes(16) + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6)
              + bytes(6) + struct.pack('<IIIIIIIII', 0, fat_sectors, first_dir, 0, 4096, END, 0, END, 0)
              + struct.pack('<109I', *difat))
    directory = b''.join(entries).ljust(dir_sectors * SECTOR, b'\0')
    return header + struct.pack('<%dI' % len(fat), *fat) + directory + data


def text(s, wide=True):
    raw = s.encode('utf-16-le') if wide else s.encode('cp1252')
    return raw.ljust(4096, b'\0')


def recipient(i, name, address):
    return ('__recip_version1.0_#%08X' % i,
            [('__substg1.0_3001001F', text(name)), ('__substg1.0_39FE001F', text(address))])


plain = compound([
    ('__substg1.0_0037001F', text('Angebot Gewächshaus')),
    ('__substg1.0_0C1A001E', text('Jürgen Absender', wide=False)),
    ('__substg1.0_1000001F', text('Sehr geehrte Frau Empfängerin,\r\nanbei die Preisliste.')),
    recipient(0, 'Erika Mustermann', 'erika@beispiel.example'),
    recipient(1, 'Hausverwaltung Nord', 'nord@beispiel.example'),
], {})

def shared_chains(recipients, body_kb):
    body = ('Sehr geehrte Damen und Herren, anbei das Angebot. ' * (body_kb * 12)).encode('utf-16-le')[:body_kb * 1024]
    return compound([('__substg1.0_1000001F', 'body')]
                    + [('__recip_version1.0_#%08X' % i,
                        [('__substg1.0_' + p, 'body') for p in ('3001001F', '39FE001F', '3003001F')])
                       for i in range(recipients)],
                    {'body': body})


def mail_message():
    """A mail whose 8-bit subject is in code page 1251, with a delivery time
    (2001-12-03 09:15:00 UTC) and one attachment."""
    ticks = (1007370900 + 11644473600) * 10000000
    props = bytes(32) + struct.pack('<IIQ', 0x3FFD0003, 6, 1251) + struct.pack('<IIQ', 0x0E060040, 6, ticks)
    return compound([
        ('__properties_version1.0', props.ljust(4096, b'\0')),
        ('__substg1.0_0037001E', 'Привет из Москвы'.encode('cp1251').ljust(4096, b'\0')),
        ('__substg1.0_0C1A001F', text('Jürgen Absender')),
        ('__substg1.0_0E04001F', text('Erika Mustermann')),
        ('__substg1.0_1000001F', text('Grüße aus München')),
        ('__attach_version1.0_#00000000', [('__substg1.0_3707001F', text('Angebot.pdf'))]),
    ], {})


if len(sys.argv) == 3 and sys.argv[1] == 'mail':
    with open(sys.argv[2], 'wb') as f:
        f.write(mail_message())
elif len(sys.argv) == 5 and sys.argv[1] == 'shared':
    with open(sys.argv[2], 'wb') as f:
        f.write(shared_chains(int(sys.argv[3]), int(sys.argv[4])))
else:
    for name, data in (('plain.msg', plain), ('shared-chains.msg', shared_chains(250, 128))):
        with open('corpus/msg/' + name, 'wb') as f:
            f.write(data)
