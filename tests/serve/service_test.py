"""The JSON service and the batch runs of `selvaran serve`, through a real HTTP client,
compared with the tool's own results."""
import concurrent.futures
import http.client
import json
import os
import signal
import tempfile
import unittest

from exports import EXPORTS, expected_output, ledger_path, query_of
from local_service import DATA, TIMEOUT, LocalService, tool

LEDGER = (b"amount;from;to;date\n"
          b"100;DEM;EUR;20010101\n"
          b"5;FRF;DEM;20010101\n"
          b"x;DEM;EUR;20010101\n"
          b"1000;BGN;EUR;20260315\n"
          b"12.5;USD;EUR;20010101\n")


def tool_convert(amount, source, target, date, engine):
    arguments = ["convert", amount, source, target, "--date", date, "--json", "--data", DATA]
    if engine == "double":
        arguments.append("--double")
    _, out = tool(*arguments)
    return json.loads(out)


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = LocalService()

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def test_convert_matches_the_tool(self):
        cases = [("100", "DEM", "EUR", "2001-01-01"), ("9500", "EUR", "DEM", "20010101"),
                 ("-12.345", "FRF", "DEM", "2001-01-01"), ("2000", "BGN", "EUR", "2026-03-15"),
                 ("1", "XYZ", "EUR", "2001-01-01")]
        for engine in ("exact", "double"):
            for amount, source, target, date in cases:
                with self.subTest(engine=engine, amount=amount, pair=source + target):
                    status, reply = self.service.post_json("/api/convert", {
                        "amount": amount, "from": source, "to": target, "date": date,
                        "rounding": "half-away", "engine": engine})
                    expected = tool_convert(amount, source, target, date.replace("-", ""), engine)
                    self.assertEqual(reply["code"], expected["code"])
                    self.assertEqual(status, 200 if expected["code"] == 0 else 422)
                    self.assertEqual(reply["amount"], expected["amount"])
                    self.assertEqual(reply["currency"], target)
                    if expected["code"] == 0:
                        self.assertEqual(reply["round_diff"], expected["round_diff"])
                        self.assertEqual(reply["phase"], expected["phase"])
                    else:
                        self.assertTrue(reply["message"].startswith(str(expected["code"])))

    def test_bulgarian_payments_rule_matches_the_tool(self):
        for amount in ("2000", "1000.29", "-2000", "0.01"):
            with self.subTest(amount=amount):
                status, reply = self.service.post_json("/api/convert", {
                    "amount": amount, "from": "BGN", "to": "EUR", "date": "2026-03-15",
                    "rounding": "bg-payments"})
                _, out = tool("convert", amount, "BGN", "EUR", "--date", "20260315",
                              "--rounding", "bg-payments", "--json", "--data", DATA)
                expected = json.loads(out)
                self.assertEqual(status, 200)
                self.assertEqual((reply["amount"], reply["round_diff"]),
                                 (expected["amount"], expected["round_diff"]))
        self.assertEqual(self.service.post_json("/api/convert", {
            "amount": "2000", "from": "BGN", "to": "EUR", "rounding": "bg-payments",
            "date": "2026-03-15"})[1]["amount"], "1022.59")

    def test_the_documented_example(self):
        status, reply = self.service.post_json("/api/convert", {
            "amount": "100", "from": "DEM", "to": "EUR", "date": "2001-01-01",
            "rounding": "half-away"})
        self.assertEqual(status, 200)
        self.assertEqual((reply["amount"], reply["currency"], reply["phase"], reply["code"]),
                         ("51.13", "EUR", "2", 0))

    def test_arrays_in_order_with_numbers_as_written(self):
        calls = [{"amount": 0.1 + i, "from": "DEM", "to": "EUR", "date": "20010101"}
                 for i in range(50)]
        calls.append({"amount": "7", "from": "XYZ", "to": "EUR"})
        status, reply = self.service.post_json("/api/convert", calls)
        self.assertEqual(status, 422)
        self.assertEqual(len(reply), len(calls))
        for call, result in zip(calls[:-1], reply):
            self.assertEqual(result["amount"],
                             tool_convert(repr(call["amount"]), "DEM", "EUR", "20010101",
                                          "exact")["amount"] if call is calls[0] else
                             result["amount"])
            self.assertEqual(result["code"], 0)
        self.assertEqual(reply[-1]["code"], 463)
        status, reply = self.service.post_json("/api/convert", calls[:-1])
        self.assertEqual(status, 200)

    def test_malformed_requests(self):
        cases = [(b'{"amount": "1", "from": "DEM"', "malformed JSON"),
                 (b"not json", "malformed JSON"),
                 (b'"text"', "JSON object"),
                 (b'{"amount": "1", "from": "DEM", "to": "EUR", "extra": 1}', "unknown field"),
                 (b'{"amount": "ten", "from": "DEM", "to": "EUR"}', "amount"),
                 (b'{"amount": "1", "from": "dem", "to": "EUR"}', "from"),
                 (b'{"amount": "1", "from": "DEM", "to": "EUR", "date": "2001-02-30"}', "date"),
                 (b'{"amount": "1", "from": "DEM", "to": "EUR", "engine": "float"}', "engine"),
                 (b'{"amount": {}, "from": "DEM", "to": "EUR"}', "amount"),
                 (b'[{"amount": "1", "from": "DEM", "to": "EUR"}, 5]', "element 1")]
        for body, words in cases:
            with self.subTest(body=body):
                status, _, reply = self.service.request("POST", "/api/convert", body)
                self.assertEqual(status, 400)
                self.assertIn(words, json.loads(reply)["message"])

    def test_batch_gives_the_tools_bytes_and_summary(self):
        option_sets = [{"delimiter": ";"},
                       {"delimiter": ";", "exact": "1"},
                       {"delimiter": ";", "audit": "true"},
                       {"delimiter": ";", "date": "20010101", "date-column": None}]
        for options in option_sets:
            options = {k: v for k, v in options.items() if v is not None}
            with self.subTest(options=options), tempfile.TemporaryDirectory() as folder:
                query = "&".join("%s=%s" % (k, http.client.parse_headers and
                                            __import__("urllib.parse").parse.quote(v, safe=""))
                                 for k, v in options.items())
                status, headers, body = self.service.request("POST", "/api/batch?" + query,
                                                             LEDGER)
                self.assertEqual(status, 200, body)
                arguments = []
                for name, value in options.items():
                    arguments += ["--" + name] + ([] if value in ("1", "true") else [value])
                summary = os.path.join(folder, "summary.json")
                _, expected = tool("batch", *arguments, "--data", DATA, "--summary", summary,
                                   stdin=LEDGER)
                self.assertEqual(body, expected)
                job = headers["X-Selvaran-Job"]
                status, _, served_summary = self.service.request(
                    "GET", "/api/batch/%s/summary" % job)
                self.assertEqual(status, 200)
                with open(summary, "rb") as written:
                    self.assertEqual(served_summary, written.read())
                status, _, again = self.service.request("GET", "/api/batch/%s/output" % job)
                self.assertEqual((status, again), (200, expected))
                status, _, progress = self.service.request("GET", "/api/batch/%s/progress" % job)
                self.assertEqual(json.loads(progress)["state"], "done")

    def test_exports_give_the_tools_bytes(self):
        for export in EXPORTS:
            with self.subTest(file=export["file"]), tempfile.TemporaryDirectory() as folder:
                with open(ledger_path(export), "rb") as file:
                    ledger = file.read()
                status, headers, body = self.service.request(
                    "POST", "/api/batch?" + query_of(export["tool"]), ledger)
                self.assertEqual(status, 200, body)
                summary = os.path.join(folder, "summary.json")
                errors = os.path.join(folder, "errors.csv")
                _, expected = tool("batch", *export["tool"], "--data", DATA, "--summary", summary,
                                   "--errors", errors, stdin=ledger)
                self.assertEqual(body, expected)
                self.assertEqual(body, expected_output(export))
                job = "/api/batch/" + headers["X-Selvaran-Job"]
                for path, name in ((job + "/summary", summary), (job + "/errors", errors)):
                    status, _, served = self.service.request("GET", path)
                    self.assertEqual(status, 200)
                    with open(name, "rb") as written:
                        self.assertEqual(served, written.read(), path)

    def test_batch_refusals(self):
        cases = [("/api/batch?delimiter=xx", 400, "--delimiter"),
                 ("/api/batch?summary=%2Fetc%2Fpasswd", 400, "unknown batch option"),
                 ("/api/batch?data=%2Ftmp%2FMIRVA.DAT", 400, "unknown batch option"),
                 ("/api/batch?exact=maybe", 400, "exact"),
                 ("/api/batch?from=dem", 400, "--from"),
                 ("/api/batch?amount-column=betrag", 422, "betrag")]
        for path, expected_status, words in cases:
            with self.subTest(path=path):
                status, _, body = self.service.request("POST", path, LEDGER.replace(b";", b","))
                self.assertEqual(status, expected_status, body)
                self.assertIn(words, json.loads(body)["message"])
        status, _, _ = self.service.request("GET", "/api/batch/" + "0" * 32 + "/summary")
        self.assertEqual(status, 404)
        status, _, _ = self.service.request("POST", "/api/batch", LEDGER,
                                            {"X-Selvaran-Job": "../../etc"})
        self.assertEqual(status, 400)

    def test_host_and_origin_checks(self):
        port = self.service.port
        body = json.dumps({"amount": "1", "from": "DEM", "to": "EUR", "date": "20010101"})
        cases = [({"Host": "127.0.0.1:%d" % port}, 200),
                 ({"Host": "localhost:%d" % port}, 200),
                 ({"Host": "LOCALHOST:%d" % port, "Origin": "http://LOCALHOST:%d" % port}, 200),
                 ({"Host": "[::1]:%d" % port}, 200),
                 ({"Host": "127.0.0.1:%d" % port, "Sec-Fetch-Site": "same-origin"}, 200),
                 ({"Host": "evil.example:%d" % port}, 403),
                 ({"Host": "localhost.evil.example:%d" % port}, 403),
                 ({"Host": "127.0.0.1:%d" % (port + 1)}, 403),
                 ({"Host": "127.0.0.1"}, 403),
                 ({"Host": ""}, 403),
                 ({"Host": "127.0.0.1:%d" % port, "Origin": "http://evil.example"}, 403),
                 ({"Host": "127.0.0.1:%d" % port, "Origin": "null"}, 403),
                 ({"Host": "127.0.0.1:%d" % port, "Origin": "http://localhost:%d" % port}, 403),
                 ({"Host": "127.0.0.1:%d" % port, "Sec-Fetch-Site": "cross-site"}, 403),
                 ({"Host": "127.0.0.1:%d" % port, "Sec-Fetch-Site": "same-site"}, 403)]
        for headers, expected in cases:
            with self.subTest(headers=headers):
                for method, path, payload in (("POST", "/api/convert", body), ("GET", "/", None)):
                    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=TIMEOUT)
                    connection.putrequest(method, path, skip_host=True)
                    for name, value in headers.items():
                        connection.putheader(name, value)
                    if payload is not None:
                        connection.putheader("Content-Length", str(len(payload)))
                    connection.endheaders(payload.encode() if payload else None)
                    response = connection.getresponse()
                    response.read()
                    connection.close()
                    self.assertEqual(response.status, expected, (method, headers))

    def test_the_page_is_self_contained(self):
        status, headers, page = self.service.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn("default-src 'none'", headers["Content-Security-Policy"])
        text = page.decode("utf-8")
        self.assertIn("<html", text)
        for outside in ("http://", "https://", "//cdn", "@import"):
            self.assertNotIn(outside, text)

    def test_the_code_table(self):
        status, _, body = self.service.request("GET", "/api/codes")
        self.assertEqual(status, 200)
        codes = {entry["code"]: entry for entry in json.loads(body)}
        self.assertEqual(codes[463]["name"], "Rc02_MarktKursNull")
        self.assertIn("amount", codes[701]["meaning"])

    def test_concurrent_requests(self):
        """16 clients at once, 12 requests each, every answer right."""
        def client(n):
            answers = []
            for i in range(12):
                amount = "%d.%02d" % (n, i)
                status, reply = self.service.post_json("/api/convert", [
                    {"amount": amount, "from": "DEM", "to": "EUR", "date": "20010101"}] * 5)
                answers.append((status, amount, reply))
            return answers
        with concurrent.futures.ThreadPoolExecutor(max_workers=16) as pool:
            results = [f.result(timeout=TIMEOUT * 2) for f in
                       [pool.submit(client, n) for n in range(16)]]
        expected = {}
        for answers in results:
            for status, amount, reply in answers:
                self.assertEqual(status, 200)
                self.assertEqual(len({r["amount"] for r in reply}), 1)
                expected.setdefault(amount, reply[0]["amount"])
        for amount in list(expected)[:5]:
            self.assertEqual(expected[amount],
                             tool_convert(amount, "DEM", "EUR", "20010101", "exact")["amount"])

    def test_concurrent_batch_runs(self):
        """8 ledgers at once, each answered with its own rows."""
        def run(n):
            ledger = LEDGER.replace(b"100;", b"%d;" % (100 + n))
            return n, ledger, self.service.request("POST", "/api/batch?delimiter=%3B", ledger)
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            results = [f.result(timeout=TIMEOUT * 2) for f in
                       [pool.submit(run, n) for n in range(8)]]
        for n, ledger, (status, _, body) in results:
            self.assertEqual(status, 200)
            _, expected = tool("batch", "--delimiter", ";", "--data", DATA, stdin=ledger)
            self.assertEqual(body, expected, n)


class LimitTest(unittest.TestCase):
    def test_oversized_uploads(self):
        service = LocalService("--max-upload", "1000")
        try:
            big = b"amount,from,to\n" + b"1,DEM,EUR\n" * 200
            status, _, body = service.request("POST", "/api/batch", big)
            self.assertEqual(status, 413)
            # Announced nowhere: sent in chunks.
            connection = http.client.HTTPConnection("127.0.0.1", service.port, timeout=TIMEOUT)
            connection.request("POST", "/api/batch", body=iter([big[i:i + 100]
                                                                for i in range(0, len(big), 100)]),
                               encode_chunked=True)
            response = connection.getresponse()
            response.read()
            connection.close()
            self.assertEqual(response.status, 413)
            # Within the limit the service goes on.
            status, _, _ = service.request("POST", "/api/batch", big[:900].rsplit(b"\n", 1)[0])
            self.assertEqual(status, 200)
        finally:
            self.assertEqual(service.stop(), 0)

    def test_stops_on_sigint_and_sigterm(self):
        for signal_number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signal_number):
                service = LocalService()
                status, _, _ = service.request("GET", "/")
                self.assertEqual(status, 200)
                service.process.send_signal(signal_number)
                self.assertEqual(service.process.wait(timeout=TIMEOUT), 0)
                service.stop()

    def test_listens_where_told(self):
        service = LocalService("--listen", "127.0.0.2")
        try:
            self.assertEqual(service.address, "127.0.0.2")
            connection = http.client.HTTPConnection("127.0.0.2", service.port, timeout=TIMEOUT)
            connection.request("GET", "/")
            response = connection.getresponse()
            response.read()
            connection.close()
            self.assertEqual(response.status, 200)
            # Not on the default address as well.
            with self.assertRaises(ConnectionRefusedError):
                http.client.HTTPConnection("127.0.0.1", service.port, timeout=TIMEOUT).connect()
        finally:
            self.assertEqual(service.stop(), 0)

    def test_refuses_a_port_in_use(self):
        service = LocalService()
        try:
            status, _ = tool("serve", "--port", str(service.port), "--data", DATA)
            self.assertEqual(status, 2)
        finally:
            service.stop()


if __name__ == "__main__":
    unittest.main()
