"""The binding's code table against the result codes the installed header
documents."""

import re
import unittest

import harness
import selvaran

# A row of the header's table: "    463 SELVARAN_NO_MARKET_RATE   a market ...".
ROW = re.compile(r"^\s*\*\s+(\d{1,3})\s+(SELVARAN_\w+)\s")


class ResultCodesTest(unittest.TestCase):
    def test_table_matches_the_header(self):
        with open(harness.header(), encoding="ascii") as header:
            documented = {int(m.group(1)): m.group(2) for m in map(ROW.match, header) if m}
        self.assertIn(463, documented)  # the table was found at all
        self.assertEqual({code: info.name for code, info in selvaran.RESULT_CODES.items()},
                         documented)


if __name__ == "__main__":
    unittest.main()
