"""Starts `selvaran serve` on a free port of 127.0.0.1 for a test, and talks to it."""
import http.client
import json
import os
import signal
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.environ["SELVARAN_TOOL"]
DATA = os.environ["SELVARAN_TEST_DATA"]
# Every wait of the tests is bounded.
TIMEOUT = 30


class LocalService:
    def __init__(self, *arguments):
        self.process = subprocess.Popen(
            [TOOL, "serve", "--port", "0", "--data", DATA, *arguments],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # "selvaran serve: open http://ADDRESS:PORT/ (Ctrl-C stops)"
        line = self.process.stdout.readline()
        if " open http://" not in line:
            self.process.kill()
            raise RuntimeError("serve did not start: " + line + self.process.stderr.read())
        self.host = line.split(" open http://")[1].split("/")[0]
        self.address, port = self.host.rsplit(":", 1)
        self.port = int(port)

    def request(self, method, path, body=None, headers=None):
        """(status, headers, body bytes) of one request on a fresh connection."""
        connection = http.client.HTTPConnection(self.address, self.port, timeout=TIMEOUT)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def post_json(self, path, value):
        status, _, body = self.request("POST", path, json.dumps(value),
                                       {"Content-Type": "application/json"})
        return status, json.loads(body)

    def stop(self):
        """Stops the service with SIGTERM; its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=TIMEOUT)
            raise
        self.process.stdout.close()
        self.process.stderr.close()
        return status


def tool(*arguments, stdin=None):
    """The tool's run as (status, stdout bytes)."""
    run = subprocess.run([TOOL, *arguments], input=stdin, capture_output=True, timeout=TIMEOUT)
    return run.returncode, run.stdout
