"""`selvaran serve` of an installed prefix: the tool finds its service
program in the installed layout and goes on as it, in the same process."""
import unittest

from local_service import LocalService


class InstalledToolTest(unittest.TestCase):
    def test_serves_the_page_and_stops_on_sigterm(self):
        service = LocalService()
        try:
            status, _, body = service.request("GET", "/")
            self.assertEqual(status, 200)
            self.assertIn(b"</html>", body)
        finally:
            self.assertEqual(service.stop(), 0)


if __name__ == "__main__":
    unittest.main()
