#!/usr/bin/env python3
"""A TDS 7.0 and 7.1 client of the tests' own, against tds_server.py: it logs
in without encryption, runs the one statement as a batch without ALL_HEADERS
(which only TDS 7.2 brought in) and reads the rows back with its version's
token layouts (16-bit user types, 32-bit DONE counts, no collations in 7.0).
A server that acknowledges another version, reads the batch's text wrongly or
answers in 7.2's layouts fails here.

usage: tds71_client.py TDS_SERVER_SCRIPT
"""

import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

SERVER = None  # the script under test
QUERY = "SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode"
ROWS = [["A-1", "Ñandú", "7790001"], ["A-2", None, "7790002"]]
USER, PASSWORD = "guias", "Clave-71"


def ucs2(text):
    return text.encode("utf-16-le")


def obfuscated(password):
    return bytes(((((b << 4) & 0xF0) | (b >> 4)) ^ 0xA5) for b in ucs2(password))


def login7(version):
    """A LOGIN7 message as TDS 7.0/7.1 clients send it: an 86-byte fixed part."""
    texts = [ucs2("PC-71"), ucs2(USER), obfuscated(PASSWORD), ucs2("tds71_client"), ucs2("127.0.0.1"), b"",
             ucs2("tds71"), ucs2(""), ucs2("SBO")]
    fixed = 86
    offsets, data = b"", b""
    for text in texts:
        offsets += struct.pack("<HH", fixed + len(data), len(text) // 2)
        data += text
    offsets += b"\x00" * 6 + struct.pack("<HHHH", fixed + len(data), 0, fixed + len(data), 0)
    head = struct.pack("<IIIIII", 0, version, 4096, 7, os.getpid(), 0) + bytes([0xE0, 0x03, 0, 0])
    head += struct.pack("<iI", 0, 0x409)
    body = head + offsets + data
    return struct.pack("<I", len(body)) + body[4:]


def prelogin_without_encryption():
    version, encryption = struct.pack(">IH", 0x07000000, 0), b"\x02"  # ENCRYPT_NOT_SUP
    header_size = 2 * 5 + 1
    return (struct.pack(">BHH", 0, header_size, len(version)) +
            struct.pack(">BHH", 1, header_size + len(version), 1) + b"\xff" + version + encryption)


class Reader:
    """Tokens of one reply message, with the layouts of a TDS major version."""

    def __init__(self, data, major):
        self.data, self.at, self.major = data, 0, major

    def take(self, count):
        piece = self.data[self.at:self.at + count]
        if len(piece) != count:
            raise AssertionError("the reply ends inside a token")
        self.at += count
        return piece

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def b_varchar(self):
        return self.take(2 * self.u8()).decode("utf-16-le")

    def tokens(self):
        """(kind, value) pairs until the message ends, which must be at a token's end."""
        columns = 0
        while self.at < len(self.data):
            kind = self.u8()
            if kind in (0xE3, 0xAA, 0xAB):  # ENVCHANGE, ERROR, INFO
                body = self.take(self.u16())
                yield kind, body
            elif kind == 0xAD:  # LOGINACK
                body = self.take(self.u16())
                yield kind, struct.unpack(">I", body[1:5])[0]
            elif kind == 0x81:  # COLMETADATA
                names = [self.column() for _ in range(self.u16())]
                columns = len(names)
                yield kind, names
            elif kind == 0xD1:  # ROW of nvarchar columns
                yield kind, [self.nvarchar() for _ in range(columns)]
            elif kind == 0xFD:  # DONE: 32-bit count before TDS 7.2
                status, _command = struct.unpack("<HH", self.take(4))
                yield kind, (status, struct.unpack("<I", self.take(4))[0])
            else:
                raise AssertionError("unexpected token 0x%02x at %d" % (kind, self.at - 1))

    def column(self):
        self.take(2 + 2)  # 16-bit user type, flags
        if self.u8() != 0xE7:
            raise AssertionError("a column that is not nvarchar")
        self.u16()
        if self.major >= 0x71:
            self.take(5)  # collation, from TDS 7.1
        return self.b_varchar()

    def nvarchar(self):
        length = self.u16()
        return None if length == 0xFFFF else self.take(length).decode("utf-16-le")


class Connection:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)

    def send(self, kind, payload):
        self.sock.sendall(struct.pack(">BBHHBB", kind, 1, len(payload) + 8, 0, 1, 0) + payload)

    def receive(self):
        payload = b""
        while True:
            header = self.exactly(8)
            payload += self.exactly(struct.unpack(">H", header[2:4])[0] - 8)
            if header[1] & 1:
                return payload

    def exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise AssertionError("the server closed the connection")
            data += chunk
        return data


class Server:
    def __init__(self, folder):
        rows = os.path.join(folder, "rows.json")
        self.record = os.path.join(folder, "record.jsonl")
        with open(rows, "w", encoding="utf-8") as f:
            json.dump({"columns": ["ItemCode", "ItemName", "CodeBars"], "rows": ROWS}, f)
        self.process = subprocess.Popen(
            [sys.executable, SERVER, "--user", USER, "--password", PASSWORD, "--rows", rows, "--record",
             self.record, "--lifetime", "60"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.port = int(self.process.stdout.readline())

    def events(self, kind):
        with open(self.record, encoding="utf-8") as f:
            return [e for e in map(json.loads, f) if e["event"] == kind]

    def stop(self):
        self.process.stdin.close()
        self.process.wait(10)
        self.process.stdout.close()


class OldClients(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.server = Server(self.folder.name)

    def tearDown(self):
        self.server.stop()
        self.folder.cleanup()

    def converse(self, version, acknowledged):
        major = version >> 24
        connection = Connection(self.server.port)
        self.addCleanup(connection.sock.close)
        connection.send(0x12, prelogin_without_encryption())
        connection.receive()
        connection.send(0x10, login7(version))
        login = list(Reader(connection.receive(), major).tokens())
        self.assertIn((0xAD, acknowledged), login)
        self.assertEqual(login[-1], (0xFD, (0, 0)))

        connection.send(0x01, ucs2(QUERY))  # no ALL_HEADERS before TDS 7.2
        reply = list(Reader(connection.receive(), major).tokens())
        self.assertEqual(reply[0], (0x81, ["ItemCode", "ItemName", "CodeBars"]))
        self.assertEqual([value for kind, value in reply if kind == 0xD1], ROWS)
        self.assertEqual(reply[-1], (0xFD, (0x10, len(ROWS))))
        self.assertEqual([b["sql"] for b in self.server.events("batch")], [QUERY])
        self.assertEqual(self.server.events("login")[0]["tds_version"], "0x%08x" % version)

    def test_tds71_is_acknowledged_and_spoken(self):
        self.converse(0x71000001, 0x71000001)

    def test_tds70_is_acknowledged_in_its_own_byte_order_and_spoken(self):
        self.converse(0x70000000, 0x07000000)


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main()
