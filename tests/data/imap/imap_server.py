#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A private Dovecot for the IMAP tests, on loopback ports, all below DIR.

usage: imap_server.py start DIR [plain]   make a test CA, a server certificate, a
                                          passwd-file user and a configuration, start
                                          Dovecot (with "plain": no TLS at all);
                                          prints "IMAP_PORT IMAPS_PORT"
       imap_server.py stop DIR            stop it
       imap_server.py append DIR BOX FILE...   add the messages by IMAP APPEND
       imap_server.py flags DIR BOX       print each message's "UID FLAGS" line
       imap_server.py recreate DIR BOX    delete and create BOX (a new UIDVALIDITY)
       imap_server.py proxy PORT LIMIT [DELAY]
                                          listen on a loopback port (printed), pass
                                          everything to PORT, and close the first
                                          connection after LIMIT bytes from the server;
                                          DELAY seconds after each 4 KB from the server

The user is "reader" with the password "secret". DIR/ca.pem is the test CA,
DIR/other-ca.pem a CA that signed nothing the server shows.
"""
import imaplib
import os
import pwd
import grp
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

USER = "reader"
PASSWORD = "secret"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(d):
    for ca in ("ca", "other-ca"):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                "-subj", "/CN=Test CA " + ca, "-keyout", f"{d}/{ca}.key", "-out",
                f"{d}/{ca}.pem")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
            f"{d}/server.key", "-out", f"{d}/server.csr")
    with open(f"{d}/san.ext", "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", f"{d}/server.csr", "-CA", f"{d}/ca.pem", "-CAkey",
            f"{d}/ca.key", "-CAcreateserial", "-days", "2", "-extfile", f"{d}/san.ext",
            "-out", f"{d}/server.pem")


def start(d, plain=False):
    d = os.path.abspath(d)
    os.makedirs(d, exist_ok=True)
    make_certificates(d)
    if os.geteuid() == 0:
        # Dovecot's own users run the login and internal processes; the mail
        # belongs to an unprivileged user, as root may not own mail.
        mail_user, login_user, internal_user = "nobody", "dovenull", "dovecot"
        for path in (d,):
            os.chmod(path, 0o755)
    else:
        mail_user = login_user = internal_user = pwd.getpwuid(os.getuid()).pw_name
    pw = pwd.getpwnam(mail_user)
    home = f"{d}/home"
    os.makedirs(home, exist_ok=True)
    os.chown(home, pw.pw_uid, pw.pw_gid)
    with open(f"{d}/passwd", "w") as f:
        f.write(f"{USER}:{{PLAIN}}{PASSWORD}:{pw.pw_uid}:{pw.pw_gid}::{home}/{USER}\n")
    imap_port, imaps_port = free_port(), free_port()
    group = grp.getgrgid(pw.pw_gid).gr_name
    conf = f"""
base_dir = {d}/run
state_dir = {d}/state
log_path = {d}/dovecot.log
info_log_path = {d}/dovecot.log
protocols = imap
listen = 127.0.0.1
default_login_user = {login_user}
default_internal_user = {internal_user}
first_valid_uid = {pw.pw_uid}
last_valid_uid = {pw.pw_uid}
first_valid_gid = {pw.pw_gid}
mail_location = maildir:~/Maildir
ssl = {"no" if plain else "yes"}
ssl_cert = <{d}/server.pem
ssl_key = <{d}/server.key
auth_mechanisms = plain login
disable_plaintext_auth = no
passdb {{
  driver = passwd-file
  args = scheme=PLAIN username_format=%u {d}/passwd
}}
userdb {{
  driver = passwd-file
  args = username_format=%u {d}/passwd
}}
service imap-login {{
  inet_listener imap {{
    address = 127.0.0.1
    port = {imap_port}
  }}
  inet_listener imaps {{
    address = 127.0.0.1
    port = {imaps_port}
    ssl = {"no" if plain else "yes"}
  }}
}}
service anvil {{
  chroot =
}}
service imap-login {{
  chroot =
}}
"""
    with open(f"{d}/dovecot.conf", "w") as f:
        f.write(conf)
    subprocess.run(["dovecot", "-c", f"{d}/dovecot.conf"], check=True)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", imap_port), 1).close()
            break
        except OSError:
            time.sleep(0.05)
    with open(f"{d}/ports", "w") as f:
        f.write(f"{imap_port} {imaps_port}\n")
    print(imap_port, imaps_port)


def ports(d):
    with open(f"{d}/ports") as f:
        return [int(p) for p in f.read().split()]


def stop(d):
    subprocess.run(["doveadm", "-c", f"{d}/dovecot.conf", "stop"], stderr=subprocess.DEVNULL)


def login(d):
    imap = imaplib.IMAP4("127.0.0.1", ports(d)[0])
    imap.login(USER, PASSWORD)
    return imap


def append(d, box, files):
    imap = login(d)
    imap.create(box)
    for path in files:
        with open(path, "rb") as f:
            data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        typ, _ = imap.append(box, None, None, data)
        if typ != "OK":
            sys.exit(f"APPEND failed for {path}")
    imap.logout()


def flags(d, box):
    imap = login(d)
    imap.select(box, readonly=True)
    typ, data = imap.uid("FETCH", "1:*", "(FLAGS)")
    for item in data:
        if item:
            print(item.decode())
    imap.logout()


def recreate(d, box):
    imap = login(d)
    imap.delete(box)
    imap.create(box)
    imap.logout()


def proxy(port, limit, delay=0.0):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)

    def serve(client, limit):
        server = socket.create_connection(("127.0.0.1", port))
        passed = [0]

        def up():
            try:
                while data := client.recv(65536):
                    server.sendall(data)
            except OSError:
                pass

        threading.Thread(target=up, daemon=True).start()
        try:
            while passed[0] < limit and (data := server.recv(4096 if delay else 65536)):
                data = data[: limit - passed[0]]
                client.sendall(data)
                passed[0] += len(data)
                if delay:
                    time.sleep(delay)
        except OSError:
            pass
        client.shutdown(socket.SHUT_RDWR)
        client.close()
        server.close()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    first = True
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, limit if first else 1 << 62),
                         daemon=True).start()
        first = False


def main():
    cmd = sys.argv[1]
    if cmd == "start":
        start(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "plain")
    elif cmd == "stop":
        stop(sys.argv[2])
    elif cmd == "append":
        append(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif cmd == "flags":
        flags(sys.argv[2], sys.argv[3])
    elif cmd == "recreate":
        recreate(sys.argv[2], sys.argv[3])
    elif cmd == "proxy":
        proxy(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]) if len(sys.argv) > 4 else 0.0)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
