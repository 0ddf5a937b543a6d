#!/usr/bin/env python3
"""A small SQL Server stand-in for the tests: just enough of TDS 7.x for the
FreeTDS ODBC driver to log in and run one query, on loopback only.

Encryption (--encryption) is negotiated in the pre-login as SQL Server 2005
and later do; they always hold a certificate (their own self-signed one when
none is configured), so without --tls-cert the server makes one for itself:
  offered       the default without --tls-cert: a client that asks for
                encryption (ON) gets the whole session encrypted, one that
                offers it (OFF) gets the login packet alone encrypted, one that
                cannot encrypt (NOT_SUP) talks in clear.
  forced        the default with --tls-cert, as a server configured to force
                encryption: ON to ON or OFF, the whole session encrypted; a
                client that cannot encrypt is told so (REQ) and hung up on.
  login-only    answers OFF to ON or OFF (a server that breaks the rule
                "ON is answered ON", or a machine in the middle that rewrote
                both pre-logins) and encrypts the login packet alone.
  not-supported answers "encryption not supported" to everyone: no SQL Server
                2005 or later does; kept for checks of a client's reaction.
The TLS handshake runs inside pre-login packets; then the login (and, when
the whole session is encrypted, every later packet) travels over TLS.

It acknowledges the TDS version the client asks for, up to 7.4, and speaks it:
before 7.2 requests carry no ALL_HEADERS, DONE counts rows in 32 bits and
column metadata has 16-bit user types (and, in 7.0, no collations).

It accepts one login (any other
gets SQL Server's login-failed error 18456), answers the one statement it
knows with nvarchar columns read from a JSON file, and any other statement
with an error token. Fault modes make it go silent after accepting a
connection, hold the query's reply (and the answer to the client's cancel)
for ever, drop the connection in the middle of the rows, or send rows
endlessly, slowly or fast, until the client cancels. Transaction
requests (begin, commit, rollback) are answered and recorded.

On start it prints the port it listens on. With --record it appends one JSON
object per event (prelogin, tls, login, batch, rpc, transaction, attention)
to a file, so a test can see what the client sent and whether it came
encrypted; the password itself is never recorded, only whether it matched.

Rows file: {"columns": ["ItemCode", {"name": "ItemName", "length": 100}],
            "rows": [["A1", "Ñandú"], ["A2", null]]}
A column given by name alone is nvarchar(100).

The server stops when its standard input closes, on SIGTERM, or after
--lifetime seconds, so it never outlives the test that started it.
"""

import argparse
import json
import os
import re
import select
import signal
import ssl
import socket
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading

# Packet types
PT_BATCH, PT_RPC, PT_REPLY, PT_ATTENTION, PT_LOGIN7, PT_PRELOGIN = 0x01, 0x03, 0x04, 0x06, 0x10, 0x12
PT_TRANSACTION = 0x0E
STATUS_EOM = 0x01

# Tokens
TK_COLMETADATA, TK_ERROR, TK_LOGINACK, TK_FEATUREEXTACK = 0x81, 0xAA, 0xAD, 0xAE
TK_ROW, TK_ENVCHANGE, TK_DONE = 0xD1, 0xE3, 0xFD
DONE_FINAL, DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x00, 0x01, 0x02, 0x10, 0x20
CMD_SELECT = 0xC1

# Pre-login
PL_VERSION, PL_ENCRYPTION, PL_INSTOPT, PL_THREADID, PL_MARS, PL_TERMINATOR = 0, 1, 2, 3, 4, 0xFF
ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP, ENCRYPT_REQ = 0x00, 0x01, 0x02, 0x03

TYPE_NVARCHAR = 0xE7
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])  # SQL_Latin1_General_CP1_CI_AS
SERVER_NAME = "GUIASTEST"
TDS74 = 0x74000004
TDS72_MAJOR, TDS71_MAJOR = 0x72, 0x71  # a LOGIN7 version's top byte


def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    data = ucs2(text)
    return struct.pack("<B", len(data) // 2) + data


def us_varchar(text):
    data = ucs2(text)
    return struct.pack("<H", len(data) // 2) + data


def done(status=DONE_FINAL, command=0, rows=0, wide=True):
    """A DONE token; before TDS 7.2 its row count has 32 bits (not Wide)."""
    return struct.pack("<BHH" + ("Q" if wide else "I"), TK_DONE, status, command, rows)


def acknowledged_version(requested):
    """The TDS version a LOGINACK names for a client that asked for Requested
    (as LOGIN7 carries it): the client's own from 7.0 to 7.3, else 7.4."""
    major = requested >> 24
    if major == 0x70:
        return 0x07000000  # 7.0 is acknowledged in the older byte order
    if 0x71 <= major <= 0x73:
        return requested
    return TDS74


def spoken_major(requested):
    """The version spoken on a connection, as a LOGIN7 version's top byte."""
    major = requested >> 24
    return major if 0x70 <= major <= 0x74 else 0x74


def error_token(number, state, severity, message):
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(message) +
            b_varchar(SERVER_NAME) + b_varchar("") + struct.pack("<i", 1))
    return struct.pack("<BH", TK_ERROR, len(body)) + body


def envchange(kind, new, old):
    body = struct.pack("<B", kind) + new + old
    return struct.pack("<BH", TK_ENVCHANGE, len(body)) + body


def loginack(tds_version):
    body = (struct.pack("<B", 1) + struct.pack(">I", tds_version) +
            b_varchar("Microsoft SQL Server") + bytes([15, 0, 0x10, 0x00]))
    return struct.pack("<BH", TK_LOGINACK, len(body)) + body


class TTable:
    """Columns (name, length in characters) and rows of text or None."""

    def __init__(self, columns, rows):
        self.columns = columns
        self.rows = rows

    @staticmethod
    def load(path):
        with open(path, encoding="utf-8") as f:
            table = json.load(f)
        columns = []
        for c in table["columns"]:
            if isinstance(c, str):
                columns.append((c, 100))
            else:
                columns.append((c["name"], int(c.get("length", 100))))
        return TTable(columns, [list(r) for r in table["rows"]])

    def metadata(self, major=0x74):
        """Column metadata as TDS version Major has it: 16-bit user types
        before 7.2, no collation in 7.0."""
        out = struct.pack("<BH", TK_COLMETADATA, len(self.columns))
        user_type = "<I" if major >= TDS72_MAJOR else "<H"
        for name, length in self.columns:
            out += struct.pack(user_type, 0) + struct.pack("<H", 0x0001)  # user type, flags: nullable
            out += struct.pack("<BH", TYPE_NVARCHAR, min(length * 2, 8000))
            out += COLLATION if major >= TDS71_MAJOR else b""
            out += b_varchar(name)
        return out

    @staticmethod
    def row(values):
        out = bytes([TK_ROW])
        for v in values:
            if v is None:
                out += struct.pack("<H", 0xFFFF)
            else:
                data = ucs2(str(v))
                out += struct.pack("<H", len(data)) + data
        return out


def decode_password(data):
    # LOGIN7 obfuscation: each byte had its nibbles swapped, then was XORed with 0xA5.
    plain = bytes((((b ^ 0xA5) << 4) & 0xF0) | ((b ^ 0xA5) >> 4) for b in data)
    return plain.decode("utf-16-le", errors="replace")


def parse_login7(data):
    (length, tds_version, packet_size, _prog, pid, _conn, flags1, flags2, type_flags,
     flags3, _tz, lcid) = struct.unpack_from("<IIIIIIBBBBiI", data, 0)

    def text(offset_at):
        offset, count = struct.unpack_from("<HH", data, offset_at)
        return data[offset:offset + count * 2]

    return {
        "tds_version": "0x%08x" % tds_version,
        "packet_size": packet_size,
        "client_pid": pid,
        "option_flags3": flags3,
        "hostname": text(36).decode("utf-16-le"),
        "user": text(40).decode("utf-16-le"),
        "password": decode_password(text(44)),
        "app": text(48).decode("utf-16-le"),
        "server": text(52).decode("utf-16-le"),
        "library": text(60).decode("utf-16-le"),
        "language": text(64).decode("utf-16-le"),
        "database": text(68).decode("utf-16-le"),
    }


def parse_prelogin(data):
    options = {}
    i = 0
    while i < len(data) and data[i] != PL_TERMINATOR:
        token, offset, length = struct.unpack_from(">BHH", data, i)
        options[token] = data[offset:offset + length]
        i += 5
    return options


def prelogin_reply(encryption=ENCRYPT_NOT_SUP):
    fields = [
        (PL_VERSION, struct.pack(">IH", 0x0F001000, 0)),
        (PL_ENCRYPTION, bytes([encryption])),
        (PL_INSTOPT, b"\x00"),
        (PL_THREADID, b""),
        (PL_MARS, b"\x00"),
    ]
    header_size = 5 * len(fields) + 1
    header, payload = b"", b""
    for token, value in fields:
        header += struct.pack(">BHH", token, header_size + len(payload), len(value))
        payload += value
    return header + bytes([PL_TERMINATOR]) + payload


def normalized(sql):
    return " ".join(sql.split()).rstrip(";").strip().lower()


class TTlsChannel:
    """TLS over a connected socket through memory buffers, so that the
    handshake can travel inside TDS pre-login packets as SQL Server sends it;
    afterwards TLS records go on the socket as they are."""

    def __init__(self, context, sock):
        self.sock = sock
        self.incoming, self.outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)

    def handshake(self, read_prelogin, send_prelogin):
        """Runs the handshake; read_prelogin() returns the payload of the
        client's next pre-login message, send_prelogin(data) wraps ours."""
        while True:
            try:
                self.tls.do_handshake()
                break
            except ssl.SSLWantReadError:
                if self.outgoing.pending:
                    send_prelogin(self.outgoing.read())
                self.incoming.write(read_prelogin())
        if self.outgoing.pending:
            send_prelogin(self.outgoing.read())

    def recv(self, count):
        while True:
            try:
                return self.tls.read(count)
            except ssl.SSLWantReadError:
                data = self.sock.recv(65536)
                if not data:
                    raise ConnectionError("client closed")
                self.incoming.write(data)

    def sendall(self, data):
        self.tls.write(data)
        self.sock.sendall(self.outgoing.read())


def encryption_mode(args):
    return args.encryption or ("forced" if args.tls_cert else "offered")


def load_own_certificate(context):
    """A self-signed certificate made now, as SQL Server makes its own when
    none is configured; the files are gone once loaded."""
    with tempfile.TemporaryDirectory() as folder:
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", cert, "-days", "30", "-subj",
                        "/CN=SSL_Self_Signed_Fallback"], check=True, capture_output=True)
        context.load_cert_chain(cert, key)


def tls_context(args):
    """The server's TLS settings; none when it never encrypts."""
    if encryption_mode(args) == "not-supported":
        return None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if args.tls_cert:
        context.load_cert_chain(args.tls_cert, args.tls_key)
    else:
        load_own_certificate(context)
    # SQL Server speaks TLS 1.3 only in TDS 8's strict mode, never inside the
    # pre-login; and FreeTDS 1.3 loses its last handshake message under 1.3.
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    return context


class TServerState:
    def __init__(self, args):
        self.args = args
        self.table = TTable.load(args.rows) if args.rows else TTable([("ItemCode", 50)], [])
        self.encryption = encryption_mode(args)
        self.tls = tls_context(args)
        self.lock = threading.Lock()
        self.transactions = 0

    def record(self, event):
        if not self.args.record:
            return
        with self.lock, open(self.args.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(event, ensure_ascii=False) + "\n")
            f.flush()


class TConnectionHandler(socketserver.BaseRequestHandler):
    """One client connection: pre-login, login, then batches until it closes."""

    def setup(self):
        self.state = self.server.state
        self.packet_size = 4096
        self.packet_id = 1
        self.transaction_id = 0
        self.major = 0x74  # the TDS version spoken, as a LOGIN7 version's top byte
        self.login_only = False  # TLS ends once the login is read
        self.request.settimeout(self.state.args.lifetime)
        self.channel = self.request  # a TTlsChannel once the handshake is done

    # -- packets ---------------------------------------------------------
    def recv_exact(self, count):
        data = b""
        while len(data) < count:
            chunk = self.channel.recv(count - len(data))
            if not chunk:
                raise ConnectionError("client closed")
            data += chunk
        return data

    def read_message(self):
        kind, payload = None, b""
        while True:
            header = self.recv_exact(8)
            kind, status, length = struct.unpack(">BBH", header[:4])
            payload += self.recv_exact(length - 8)
            if status & STATUS_EOM:
                return kind, payload

    def send_message(self, data, kind=PT_REPLY, last=True):
        chunk = max(512, self.packet_size) - 8
        pieces = [data[i:i + chunk] for i in range(0, len(data), chunk)] or [b""]
        for n, piece in enumerate(pieces):
            status = STATUS_EOM if last and n == len(pieces) - 1 else 0
            header = struct.pack(">BBHHBB", kind, status, len(piece) + 8, 55, self.packet_id & 0xFF, 0)
            self.packet_id += 1
            self.channel.sendall(header + piece)

    # -- conversation ----------------------------------------------------
    def handle(self):
        try:
            if self.state.args.mode == "silent":
                self.stay_silent()
                return
            self.converse()
        except (ConnectionError, OSError, socket.timeout):
            pass

    def stay_silent(self):
        # Accept, read whatever comes, answer nothing, until the client gives up.
        while self.request.recv(4096):
            pass

    def converse(self):
        while True:
            kind, payload = self.read_message()
            if kind == PT_PRELOGIN:
                if not self.prelogin(payload):
                    return
            elif kind == PT_LOGIN7:
                if not self.login(payload):
                    return
            elif kind in (PT_BATCH, PT_RPC):
                if not self.batch(kind, payload):
                    return
            elif kind == PT_TRANSACTION:
                self.transaction(payload)
            elif kind == PT_ATTENTION:
                self.state.record({"event": "attention"})
                if self.state.args.mode != "hold-query":
                    self.send_message(self.done(DONE_ATTN))
            else:
                self.send_message(error_token(4002, 1, 16, "The incoming tabular data stream (TDS) "
                                              "protocol stream is incorrect.") + self.done(DONE_ERROR))

    def done(self, status=DONE_FINAL, command=0, rows=0):
        return done(status, command, rows, wide=self.major >= TDS72_MAJOR)

    def negotiate(self, asked):
        """The pre-login's answer to a client that sent Asked, and what it
        encrypts: None, "login" (the login packet alone), "session", or
        "hang-up" after the answer."""
        mode = self.state.encryption
        if mode == "not-supported":
            return ENCRYPT_NOT_SUP, None
        if asked not in (ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_REQ):
            # A client that cannot encrypt: forced encryption says so, then hangs up.
            return (ENCRYPT_REQ, "hang-up") if mode == "forced" else (ENCRYPT_NOT_SUP, None)
        if mode == "forced" or (mode == "offered" and asked != ENCRYPT_OFF):
            return ENCRYPT_ON, "session"
        return ENCRYPT_OFF, "login"

    def prelogin(self, payload):
        """Answers the pre-login and runs the TLS handshake when it agreed
        to encrypt. False when the connection is to end."""
        option = parse_prelogin(payload).get(PL_ENCRYPTION, b"")
        encryption = option[0] if option else None
        self.state.record({"event": "prelogin", "encryption": encryption})
        answer, scope = self.negotiate(encryption)
        self.send_message(prelogin_reply(answer))
        if scope is None:
            return True
        if scope == "hang-up":
            return False
        channel = TTlsChannel(self.state.tls, self.request)
        try:
            channel.handshake(self.read_prelogin, lambda data: self.send_message(data, PT_PRELOGIN))
        except (ssl.SSLError, ConnectionError) as error:
            reason = getattr(error, "reason", None) or str(error)
            self.state.record({"event": "tls", "handshake": "failed", "reason": reason})
            return False
        self.state.record({"event": "tls", "handshake": "done", "version": channel.tls.version(), "scope": scope})
        self.channel = channel
        self.login_only = scope == "login"
        return True

    def encrypted(self):
        return self.channel is not self.request

    def read_prelogin(self):
        kind, payload = self.read_message()
        if kind != PT_PRELOGIN:
            raise ConnectionError("the TLS handshake came in a packet of type 0x%02x" % kind)
        return payload

    def login(self, payload):
        fields = parse_login7(payload)
        args = self.state.args
        accepted = fields["user"] == args.user and fields["password"] == args.password
        event = {k: v for k, v in fields.items() if k != "password"}
        event.update(event="login", password_ok=fields["password"] == args.password, accepted=accepted,
                     encrypted=self.encrypted())
        self.state.record(event)
        if self.login_only:
            self.channel = self.request  # the reply and all that follows go in clear
        self.major = spoken_major(int(fields["tds_version"], 16))
        if not accepted:
            message = "Login failed for user '%s'." % fields["user"]
            self.send_message(error_token(18456, 1, 14, message) + self.done(DONE_ERROR))
            return False
        if 512 <= fields["packet_size"] <= 32767:
            self.packet_size = fields["packet_size"]
        database = fields["database"] or "master"
        reply = envchange(1, b_varchar(database), b_varchar("master"))
        if self.major >= TDS71_MAJOR:
            reply += envchange(7, bytes([len(COLLATION)]) + COLLATION, b"\x00")
        reply += envchange(2, b_varchar("us_english"), b_varchar(""))
        reply += loginack(acknowledged_version(int(fields["tds_version"], 16)))
        reply += envchange(4, b_varchar(str(self.packet_size)), b_varchar("4096"))
        if fields["option_flags3"] & 0x10:  # the client asked for feature extensions: none supported
            reply += bytes([TK_FEATUREEXTACK, 0xFF])
        self.send_message(reply + self.done())
        return True

    def transaction(self, payload):
        """A transaction manager request (begin, commit or rollback), answered
        as SQL Server does, with the change of transaction descriptor."""
        headers = self.headers_length(payload)
        request = struct.unpack_from("<H", payload, headers)[0] if len(payload) >= headers + 2 else None
        name = {5: "begin", 7: "commit", 8: "rollback"}.get(request)
        flags = 0
        if name in ("commit", "rollback"):
            at = headers + 3 + 2 * payload[headers + 2]  # past the transaction's name
            flags = payload[at] if at < len(payload) else 0
        self.state.record({"event": "transaction", "request": name or request,
                           "descriptor": self.descriptor_of(payload), "begin_new": bool(flags & 0x01)})
        if name is None:
            self.send_message(error_token(4002, 1, 16, "The incoming tabular data stream (TDS) "
                                          "protocol stream is incorrect.") + self.done(DONE_ERROR))
            return
        reply = b""
        if name in ("commit", "rollback"):
            old = struct.pack("<Q", self.transaction_id) if self.transaction_id else b""
            reply += envchange(9 if name == "commit" else 10, b"\x00", bytes([len(old)]) + old)
            self.transaction_id = 0
        if name == "begin" or flags & 0x01:
            self.state.transactions += 1
            self.transaction_id = self.state.transactions
            reply += envchange(8, b"\x08" + struct.pack("<Q", self.transaction_id), b"\x00")
        self.send_message(reply + self.done())

    def headers_length(self, payload):
        """The length of a request's ALL_HEADERS, which TDS 7.2 brought in."""
        if self.major < TDS72_MAJOR or len(payload) < 4:
            return 0
        return struct.unpack_from("<I", payload, 0)[0]

    def descriptor_of(self, payload):
        """The transaction descriptor in a request's ALL_HEADERS; 0 outside a transaction."""
        if self.headers_length(payload) == 0:
            return 0
        total = struct.unpack_from("<I", payload, 0)[0]
        at = 4
        while at + 6 <= total:
            length, kind = struct.unpack_from("<IH", payload, at)
            if kind == 2 and length >= 14:
                return struct.unpack_from("<Q", payload, at + 6)[0]
            at += max(length, 6)
        return 0

    def batch(self, kind, payload):
        if kind == PT_RPC:
            self.state.record({"event": "rpc"})
            self.send_message(error_token(2812, 62, 16, "Could not find stored procedure.") + self.done(DONE_ERROR))
            return True
        sql = payload[self.headers_length(payload):].decode("utf-16-le", errors="replace")
        self.state.record({"event": "batch", "sql": sql, "descriptor": self.descriptor_of(payload),
                           "encrypted": self.encrypted()})
        if normalized(sql) == normalized(self.state.args.query):
            if self.state.args.mode == "hold-query":
                return True  # the reply never comes
            if self.state.args.mode == "slow-rows":
                return self.trickle_rows()
            return self.answer_query()
        self.send_message(self.housekeeping(sql))
        return True

    def housekeeping(self, sql):
        """What a client may send on its own after login (SET, USE) succeeds;
        anything else fails the way SQL Server fails an unknown statement."""
        statements = [s.strip() for s in re.split(r"[\n;]", sql) if s.strip()]
        out = b""
        for n, statement in enumerate(statements):
            more = DONE_MORE if n < len(statements) - 1 else 0
            words = statement.split()
            head = words[0].lower()
            if head == "set":
                out += self.done(more)
            elif head == "use":
                database = words[1].strip("[]\"") if len(words) > 1 else ""
                out += envchange(1, b_varchar(database), b_varchar(database)) + self.done(more)
            else:
                message = "Incorrect syntax near '%s'." % words[0]
                return out + error_token(102, 1, 15, message) + self.done(DONE_ERROR)
        return out or self.done()

    def answer_query(self):
        table = self.state.table
        rows = [table.row(r) for r in table.rows]
        body = table.metadata(self.major) + b"".join(rows)
        cut = self.state.args.close_after_rows
        if self.state.args.mode == "close-mid-rows" and cut < len(rows):
            # Everything up to the middle of row `cut`, sent as an unfinished message.
            prefix = len(table.metadata(self.major)) + sum(len(r) for r in rows[:cut]) + len(rows[cut]) // 2
            self.send_message(body[:prefix], last=False)
            self.request.shutdown(socket.SHUT_RDWR)
            return False
        self.send_message(body + self.done(DONE_COUNT, CMD_SELECT, len(rows)))
        return True


    def trickle_rows(self):
        """The table's rows over and over, one every --row-interval seconds
        (0: as fast as the socket takes them), until the client's attention,
        which is confirmed as SQL Server confirms it."""
        table = self.state.table
        rows = [table.row(r) for r in table.rows] or [table.row(["x"] * len(table.columns))]
        self.send_message(table.metadata(self.major), last=False)
        n = 0
        while True:
            self.send_message(rows[n % len(rows)], last=False)
            n += 1
            wait = self.state.args.row_interval if self.state.args.row_interval > 0 or n % 1000 == 0 else None
            if wait is not None and select.select([self.request], [], [], wait)[0]:
                kind, _ = self.read_message()
                if kind == PT_ATTENTION:
                    self.state.record({"event": "attention"})
                    self.send_message(self.done(DONE_ATTN))
                    return True


class TServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def stop_when_stdin_closes():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except (OSError, ValueError):
        pass
    os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--rows", help="JSON file with columns and rows")
    parser.add_argument("--query", default="SELECT ItemCode, ItemName, CodeBars FROM OITM ORDER BY ItemCode",
                        help="the one statement answered with the rows")
    parser.add_argument("--record", help="append one JSON line per login and batch to this file")
    parser.add_argument("--mode", choices=["normal", "silent", "hold-query", "close-mid-rows", "slow-rows"],
                        default="normal")
    parser.add_argument("--row-interval", type=float, default=10,
                        help="in slow-rows mode, seconds between rows, sent endlessly until cancelled")
    parser.add_argument("--close-after-rows", type=int, default=1,
                        help="in close-mid-rows mode, rows sent whole before the connection drops")
    parser.add_argument("--tls-cert", help="PEM certificate to present (default: one made at start)")
    parser.add_argument("--tls-key", help="PEM private key of --tls-cert")
    parser.add_argument("--encryption", choices=["offered", "forced", "login-only", "not-supported"],
                        help="what the pre-login agrees to (default: forced with --tls-cert, else offered)")
    parser.add_argument("--lifetime", type=float, default=300, help="seconds before the server exits on its own")
    parser.add_argument("--no-stdin-watch", action="store_true", help="keep running when stdin closes")
    args = parser.parse_args()
    if bool(args.tls_cert) != bool(args.tls_key):
        parser.error("--tls-cert and --tls-key go together")

    server = TServer(("127.0.0.1", 0), TConnectionHandler)
    server.state = TServerState(args)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    if not args.no_stdin_watch:
        threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
