#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The router lab's home router: a small UPnP IGD and NAT-PMP responder that opens real ports.

  igd.py LAN-ADDRESS WAN-ADDRESS WAN-INTERFACE MODE-FILE

Runs in the lab's router namespace. On the LAN side it answers SSDP searches, serves the device
description and the WANIPConnection actions (GetStatusInfo, GetExternalIPAddress, AddPortMapping,
DeletePortMapping), and NAT-PMP (public address, TCP mappings). Each mapping is a real nftables
DNAT rule in the chain `ip lab prerouting`, removed again on deletion, on lease end and on exit.

MODE-FILE holds one word, read at every request, so the lab can change the router's mind:
  normal    forwards, with WAN-ADDRESS as the internet address
  refuse    says no to every mapping (UPnP 606, NAT-PMP result 2)
  conflict  as if another computer held every port (UPnP 718)
  cgnat     forwards, but gives 100.64.0.1 (the provider's shared range) as its address
  permanent keeps only mappings without a lease (UPnP 725 to any other), as some routers do
  junkcode  says no with an errorCode that is no number ("606junk") and no description
  natpmp    no SSDP answers: only NAT-PMP is there
  replay    as natpmp, but every NAT-PMP answer comes after copies of earlier ones, as a LAN
            neighbour that spoofs the router's address would replay them: the answers this
            responder gave before and another computer's mapping of REPLAYED_PORT
  trickle   the device description comes one byte every 2.5 s (NAT-PMP answers as ever)
  flood     each search gets FLOOD_ANSWERS answers, each pointing at a device of its own on
            SILENT_PORT, which takes the connection and never says a word; no real device
            answers (NAT-PMP does)
Every request is logged to standard output, one line each.
"""

import http.server
import ipaddress
import re
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

LAN, WAN, WAN_IF, MODE_FILE = sys.argv[1:5]
HTTP_PORT = 5000
SILENT_PORT = 5001
FLOOD_ANSWERS = 300
TRICKLE_SECONDS = 2.5
REPLAYED_PORT = 256
UUID = "uuid:5e1ec7ed-0000-4000-8000-00000000ab1e"
SERVICE = "urn:schemas-upnp-org:service:WANIPConnection:1"
SEARCHED = [
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    SERVICE,
    "upnp:rootdevice",
    "ssdp:all",
]
REFUSAL = "Port forwarding is switched off in this router's settings"

lock = threading.Lock()
mappings = {}  # external port -> (client, expiry or None)
started = int(time.time())


def log(text):
    print(text, flush=True)


def mode():
    try:
        with open(MODE_FILE) as f:
            return f.read().strip() or "normal"
    except OSError:
        return "normal"


def external_address():
    return "100.64.0.1" if mode() == "cgnat" else WAN


def nft(*args):
    return subprocess.run(["nft", *args], check=True, capture_output=True, text=True).stdout


def rule_handles(port):
    listing = nft("-a", "list", "chain", "ip", "lab", "prerouting")
    return re.findall(rf'comment "pellory-lab {port}" # handle (\d+)', listing)


def open_port(port, client, lifetime):
    """'ok', or 'conflict' when another computer holds the port."""
    with lock:
        held = mappings.get(port)
        if held and held[0] != client:
            return "conflict"
        if not held:
            nft("add", "rule", "ip", "lab", "prerouting", "iifname", WAN_IF, "tcp", "dport",
                str(port), "dnat", "to", f"{client}:{port}", "comment", f'"pellory-lab {port}"')
        mappings[port] = (client, time.monotonic() + lifetime if lifetime else None)
        return "ok"


def close_port(port):
    with lock:
        if port not in mappings:
            return False
        del mappings[port]
        for handle in rule_handles(port):
            nft("delete", "rule", "ip", "lab", "prerouting", "handle", handle)
        return True


def expire_leases():
    while True:
        time.sleep(1)
        now = time.monotonic()
        with lock:
            ended = [p for p, (_, until) in mappings.items() if until is not None and until < now]
        for port in ended:
            log(f"lease ended {port}")
            close_port(port)


# ---------------------------------------------------------------- SSDP


def ssdp():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("", 1900))
    group = socket.inet_aton("239.255.255.250") + socket.inet_aton(LAN)
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, group)
    while True:
        data, sender = sock.recvfrom(4096)
        text = data.decode("latin-1")
        if not text.startswith("M-SEARCH"):
            continue
        match = re.search(r"^ST:\s*(.+?)\s*$", text, re.M | re.I)
        st = match.group(1) if match else ""
        if mode() in ("natpmp", "replay") or st not in SEARCHED:
            log(f"ssdp search {st!r} from {sender[0]}: silent")
            continue
        if mode() == "flood":
            log(f"ssdp search {st!r} from {sender[0]}: flooded with {FLOOD_ANSWERS} answers")
            for i in range(FLOOD_ANSWERS):
                sock.sendto((
                    "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\n"
                    f"ST: {st}\r\nUSN: uuid:f100d{i:07d}::{st}\r\nEXT:\r\n"
                    f"LOCATION: http://{LAN}:{SILENT_PORT}/device{i}.xml\r\n\r\n").encode(),
                    sender)
            continue
        log(f"ssdp search {st!r} from {sender[0]}: answered")
        reply = (
            "HTTP/1.1 200 OK\r\n"
            "CACHE-CONTROL: max-age=120\r\n"
            f"ST: {st}\r\n"
            f"USN: {UUID}::{st}\r\n"
            "EXT:\r\n"
            "SERVER: Linux UPnP/1.1 PelloryLab/1.0\r\n"
            f"LOCATION: http://{LAN}:{HTTP_PORT}/rootDesc.xml\r\n\r\n"
        )
        sock.sendto(reply.encode(), sender)


# ---------------------------------------------------------------- description and SOAP


def service(kind, sid, name):
    return (
        f"<service><serviceType>urn:schemas-upnp-org:service:{kind}:1</serviceType>"
        f"<serviceId>urn:upnp-org:serviceId:{sid}</serviceId>"
        f"<controlURL>/ctl/{name}</controlURL><eventSubURL>/evt/{name}</eventSubURL>"
        f"<SCPDURL>/{name}.xml</SCPDURL></service>"
    )


DESCRIPTION = (
    '<?xml version="1.0"?>\n<root xmlns="urn:schemas-upnp-org:device-1-0">'
    "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
    "<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
    f"<friendlyName>Pellory lab router</friendlyName><UDN>{UUID}</UDN>"
    "<serviceList>" + service("Layer3Forwarding", "L3Forwarding1", "L3F") + "</serviceList>"
    "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
    f"<UDN>{UUID}1</UDN><serviceList>"
    + service("WANCommonInterfaceConfig", "WANCommonIFC1", "CmnIfCfg")
    + "</serviceList><deviceList><device>"
    "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
    f"<UDN>{UUID}2</UDN><serviceList>"
    + service("WANIPConnection", "WANIPConn1", "IPConn")
    + "</serviceList></device></deviceList></device></deviceList></device></root>"
)


def envelope(body):
    return (
        '<?xml version="1.0"?>\r\n<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"'
        ' s:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>'
        f"{body}</s:Body></s:Envelope>\r\n"
    )


def answer(action, values=()):
    inner = "".join(f"<{k}>{v}</{k}>" for k, v in values)
    return 200, envelope(f'<u:{action}Response xmlns:u="{SERVICE}">{inner}</u:{action}Response>')


def fault(code, description):
    return 500, envelope(
        "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>"
        '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0">'
        f"<errorCode>{code}</errorCode><errorDescription>{description}</errorDescription>"
        "</UPnPError></detail></s:Fault>"
    )


def argument(body, name):
    match = re.search(rf"<{name}>([^<]*)</{name}>", body)
    return match.group(1) if match else ""


def soap(action, body):
    if action == "GetStatusInfo":
        return answer(action, [("NewConnectionStatus", "Connected"),
                               ("NewLastConnectionError", "ERROR_NONE"), ("NewUptime", "100")])
    if action == "GetExternalIPAddress":
        return answer(action, [("NewExternalIPAddress", external_address())])
    if action == "AddPortMapping":
        port = int(argument(body, "NewExternalPort") or 0)
        client = argument(body, "NewInternalClient")
        lease = int(argument(body, "NewLeaseDuration") or 0)
        if not 0 < port < 65536 or argument(body, "NewProtocol") != "TCP" \
                or argument(body, "NewInternalPort") != str(port):
            return fault(402, "Invalid Args")
        try:  # the client goes into an nft command line: an IPv4 address and nothing else
            client = str(ipaddress.IPv4Address(client))
        except ValueError:
            return fault(402, "Invalid Args")
        if mode() == "refuse":
            return fault(606, REFUSAL)
        if mode() == "junkcode":
            return fault("606junk", "")
        if mode() == "permanent" and lease != 0:
            return fault(725, "OnlyPermanentLeasesSupported")
        if mode() == "conflict" or open_port(port, client, lease) == "conflict":
            return fault(718, "ConflictInMappingEntry")
        return answer(action)
    if action == "DeletePortMapping":
        port = int(argument(body, "NewExternalPort") or 0)
        if not close_port(port):
            return fault(714, "NoSuchEntryInArray")
        return answer(action)
    return fault(401, "Invalid Action")


class Handler(http.server.BaseHTTPRequestHandler):
    def send(self, status, text, kind):
        data = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        log(f"GET {self.path} from {self.client_address[0]}")
        if self.path == "/rootDesc.xml" and mode() == "trickle":
            data = DESCRIPTION.encode()
            head = ("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                    f"Content-Length: {len(data)}\r\nConnection: close\r\n\r\n").encode()
            sent = 0
            try:
                for byte in head + data:
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
                    sent += 1
                    time.sleep(TRICKLE_SECONDS)
            except OSError:
                pass
            log(f"trickled {sent} bytes to {self.client_address[0]}, then it went")
            self.close_connection = True
            return
        if self.path == "/rootDesc.xml":
            self.send(200, DESCRIPTION, 'text/xml; charset="utf-8"')
        else:
            self.send(404, "", "text/plain")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("latin-1")
        action = (self.headers.get("SOAPAction") or "").strip('"').split("#")[-1]
        if self.path != "/ctl/IPConn":
            status, reply = fault(401, "Invalid Action")
        else:
            try:
                status, reply = soap(action, body)
            except (subprocess.CalledProcessError, ValueError) as error:
                log(f"failed: {error}")
                status, reply = fault(501, "Action Failed")
        detail = " ".join(f"{k}={argument(body, k)}" for k in
                          ("NewExternalPort", "NewInternalClient", "NewLeaseDuration")
                          if argument(body, k))
        outcome = "ok" if status == 200 else f"error {argument(reply, 'errorCode')}"
        log(f"SOAP {action} {detail} from {self.client_address[0]} -> {outcome}")
        self.send(status, reply, 'text/xml; charset="utf-8"')

    def log_message(self, *args):
        pass


# ---------------------------------------------------------------- NAT-PMP


def natpmp():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((LAN, 5351))
    # What a neighbour could have overheard: another computer's mapping, then every answer given.
    given = [struct.pack("!BBHIHHI", 0, 130, 0, 1, REPLAYED_PORT, REPLAYED_PORT, 600)]
    while True:
        data, sender = sock.recvfrom(64)
        epoch = int(time.time()) - started
        if len(data) == 2 and data[0] == 0 and data[1] == 0:
            log(f"NAT-PMP public address from {sender[0]}")
            reply = struct.pack("!BBHI4s", 0, 128, 0, epoch, socket.inet_aton(external_address()))
        elif len(data) == 12 and data[0] == 0 and data[1] in (1, 2):
            _, op, _, inner, outer, lifetime = struct.unpack("!BBHHHI", data)
            if op != 2:
                result = 5  # the lab forwards TCP only
            elif mode() == "refuse":
                result = 2
            elif lifetime == 0:
                close_port(outer or inner)
                result = 0
            else:
                result = 0 if open_port(inner, sender[0], lifetime) == "ok" else 2
            log(f"NAT-PMP map {inner} lifetime {lifetime} from {sender[0]} -> result {result}")
            reply = struct.pack("!BBHIHHI", 0, 128 + op, result, epoch, inner, inner, lifetime)
        else:
            continue
        if mode() == "replay":
            stale = given[:1] + given[-12:] if len(given) > 13 else given
            for old in stale:
                sock.sendto(old, sender)
            log(f"NAT-PMP replayed {len(stale)} earlier answers to {sender[0]}")
        given.append(reply)
        sock.sendto(reply, sender)


def silent_devices():
    """Takes connections on SILENT_PORT and never answers; closes each after a minute."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((LAN, SILENT_PORT))
    server.listen(64)
    held = []
    while True:
        client, address = server.accept()
        log(f"silent device connection from {address[0]}")
        held.append((client, time.monotonic()))
        now = time.monotonic()
        for c, since in [h for h in held if now - h[1] > 60]:
            c.close()
        held = [h for h in held if now - h[1] <= 60]


def stop(*_):
    for port in list(mappings):
        close_port(port)
    log("stopped")
    sys.exit(0)


def main():
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    server = http.server.ThreadingHTTPServer((LAN, HTTP_PORT), Handler)
    for work in (ssdp, natpmp, expire_leases, silent_devices, server.serve_forever):
        threading.Thread(target=work, daemon=True).start()
    log("ready")
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
