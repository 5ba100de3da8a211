#!/usr/bin/env python3
"""Seeds for fuzz_tds_tokens: the answers the TDS tests feed the client
(src/fonti/tests/tds_protocol_test.cpp and sqlserver_test.cpp): one column of
each wire form with a value, several rows and result sets, server errors,
the hostile answers, pre-login and browser answers.

Usage: tds_seeds.py OUT_DIR
"""
import hashlib
import os
import struct
import sys


def u16(v):
    return struct.pack('<H', v)


def u32(v):
    return struct.pack('<I', v)


def b_varchar(text):
    data = text.encode('utf-16-le')
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = text.encode('utf-16-le')
    return u16(len(data) // 2) + data


def metadata(columns):
    out = b'\x81' + u16(len(columns))
    for name, type_info in columns:
        out += u32(0) + u16(1) + type_info + b_varchar(name)
    return out


def done(status, count):
    return b'\xfd' + u16(status) + u16(0xC1) + struct.pack('<Q', count)


def error(number, message):
    body = u32(number) + b'\x01\x10' + us_varchar(message) + b_varchar('SRV1') + b_varchar('') + u32(1)
    return b'\xaa' + u16(len(body)) + body


def packets(payload, size=4096):
    out = b''
    room = size - 8
    pos = 0
    while True:
        chunk = payload[pos:pos + room]
        pos += len(chunk)
        last = pos >= len(payload)
        out += bytes([4, 1 if last else 0]) + struct.pack('>H', len(chunk) + 8) + b'\0\0\x01\0' + chunk
        if last:
            return out


COLLATION = b'\x09\x04\xd0\x00\x34'
# (TYPE_INFO, value) pairs of the tests' table of wire forms.
FORMS = [
    (b'\x38', b'\xfe\xff\xff\xff'),
    (b'\x30', b'\xff'),
    (b'\x7f', b'\x01' + b'\0' * 6 + b'\x80'),
    (b'\x26\x08', b'\x00'),
    (b'\x26\x04', b'\x04\x07\0\0\0'),
    (b'\x3b', b'\x00\x00\xc0\x3f'),
    (b'\x3c', b'\0\0\0\0\x10\x27\0\0'),
    (b'\x68\x01', b'\x01\x01'),
    (b'\xa7\x10\x00' + COLLATION, b'\x02\x00a\xe8'),
    (b'\xe7\x10\x00' + COLLATION, b'\x02\x00\xac\x20'),
    (b'\xe7\xff\xff' + COLLATION, b'\x02' + b'\0' * 7 + b'\x02\0\0\0\xe8\x00\0\0\0\0'),
    (b'\xa5\xff\xff', b'\xfe' + b'\xff' * 7 + b'\x02\0\0\0\x01\x02\x03\0\0\0\x07\x07\x07\0\0\0\0'),
    (b'\x28', b'\x03\xc3\x46\x0b'),
    (b'\x29\x07', b'\x05\x01\0\0\0\0'),
    (b'\x2a\x00', b'\x06\x7a\xc1\x00\xc3\x46\x0b'),
    (b'\x2b\x07', b'\x0a' + b'\0' * 5 + b'\xc3\x46\x0b\x78\x00'),
    (b'\x6a\x11\x0a\x02', b'\x11\x01\x39\x30' + b'\0' * 14),
    (b'\x24\x10', b'\x10' + b'\xab' * 16),
    (b'\x3a', b'\x68\xb1\x3c\x00'),
    (b'\x63\xff\xff\xff\x7f' + COLLATION + b'\x00', b'\x10' + b'\0' * 24 + b'\x02\0\0\0x\0'),
    (b'\x62\x10\x1f\x00\x00', b'\x06\0\0\0\x38\x00\x07\0\0\0'),
    (b'\x62\x10\x1f\x00\x00', b'\x09\0\0\0\x6c\x02\x05\x02\x01\x39\x30\0\0'),
    (b'\x62\x10\x1f\x00\x00', b'\x0b\0\0\0\xe7\x07' + COLLATION + b'\x10\x00o\x00'),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    seeds = []
    for type_info, value in FORMS:
        stream = metadata([('c', type_info)]) + b'\xd1' + value + done(0x10, 1)
        seeds.append(b'\x00' + packets(stream, 512))
        seeds.append(b'\x01\x10' + stream)
    rows = metadata([('id', b'\x26\x04'), ('ID', b'\xe7\xc8\x00' + COLLATION)])
    for i in range(5):
        rows += b'\xd1' + b'\x04' + u32(i) + u16(4) + ('r%d' % i).encode('utf-16-le')
    rows += b'\xd2\x01' + u16(2) + 'xy'.encode('utf-16-le')
    seeds.append(b'\x00' + packets(rows + done(0x11, 6) + rows + done(0x10, 1000000000)))
    seeds.append(b'\x00' + packets(error(208, "Invalid object name 'nessuna'.") + done(0x02, 0)))
    seeds.append(b'\x00' + packets(done(0x10, 7)))
    nvarchar_max = b'\xe7\xff\xff' + COLLATION
    seeds.append(b'\x00' + packets(metadata([('s', nvarchar_max)]) + b'\xd1' + struct.pack('<Q', 1 << 31) + u32(1 << 31)))
    seeds.append(b'\x00' + packets(metadata([('a', b'\x26\x04')] * 3) + b'\xd1\x04\x01\0\0\0' + done(0x10, 1)))
    seeds.append(b'\x00' + packets(b'\x81\x60\xea'))
    seeds.append(b'\x00' + b'\x04\x01\x00\x03\0\0\x01\0')
    seeds.append(b'\x02' + bytes([0, 0, 11, 0, 6, 1, 0, 17, 0, 1, 0xff, 16, 0, 0, 0, 0, 0, 1]))
    text = b'ServerName;S;InstanceName;SQLEXPRESS;IsClustered;No;Version;16;tcp;50123;;'
    seeds.append(b'\x03\x05' + u16(len(text)) + text)
    for data in seeds:
        with open(os.path.join(out, hashlib.sha1(data).hexdigest()), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
