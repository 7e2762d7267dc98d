"""The three exported ledgers of the batch recipes (tests/batch/ledgers/), as the serve
tests convert them."""
import os
import urllib.parse

LEDGERS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "batch",
                       "ledgers")

# Each ledger with what the page should find in it, what the user then chooses, the
# options of `selvaran batch` for the same run (the recipe's, with the delimiter the
# page sends) and the output kept beside the ledger for that recipe.
EXPORTS = [
    {"file": "bulgarian.csv",
     "found": {"delimiter": ";", "decimal": ",", "thousands": ".", "date-format": "%d.%m.%Y",
               "encoding": "UTF-8", "from-column": "Валута", "date-column": "Дата",
               "skip-rows": "1", "skip-footer": "1"},
     # The page takes the first numeric column, the row number, for the amount: the
     # user picks the sums. A payroll: the Bulgarian payments rule.
     "chosen": {"amount-column": "Сума", "rounding": "bg-payments"},
     "tool": ["--delimiter", ";", "--skip-rows", "1", "--skip-footer", "1", "--decimal", ",",
              "--thousands", ".", "--date-format", "%d.%m.%Y", "--amount-column", "Сума",
              "--from-column", "Валута", "--date-column", "Дата", "--to", "EUR",
              "--rounding", "bg-payments"],
     "expected": "bulgarian-payments.out.csv"},
    {"file": "german.csv",
     "found": {"delimiter": ";", "decimal": ",", "thousands": ".", "date-format": "%d.%m.%Y",
               "encoding": "WINDOWS-1252", "amount-column": "Betrag",
               "from-column": "Währung", "date-column": "Buchungsdatum", "skip-rows": "1",
               "skip-footer": "1"},
     "chosen": {},
     "tool": ["--delimiter", ";", "--encoding", "WINDOWS-1252", "--skip-rows", "1",
              "--skip-footer", "1", "--decimal", ",", "--thousands", ".", "--date-format",
              "%d.%m.%Y", "--amount-column", "Betrag", "--from-column", "Währung",
              "--date-column", "Buchungsdatum", "--to", "EUR"],
     "expected": "german.out.csv"},
    {"file": "croatian.csv",
     "found": {"delimiter": ",", "decimal": ".", "thousands": " ", "date-format": "%Y-%m-%d",
               "encoding": "UTF-8", "from-column": "Valuta", "date-column": "Datum",
               "skip-rows": "1", "skip-footer": "1"},
     # The page takes the first numeric column, the account, for the amount: the user
     # picks the sums. The opening balance of 31 December 2022 is booked on the
     # changeover day.
     "chosen": {"amount-column": "Iznos", "date-column": "", "date-fixed": "2023-01-01"},
     "tool": ["--delimiter", ",", "--skip-rows", "1", "--skip-footer", "1", "--thousands", " ",
              "--amount-column", "Iznos", "--from-column", "Valuta", "--date-format",
              "%Y-%m-%d", "--date", "2023-01-01", "--to", "EUR"],
     "expected": "croatian.out.csv"},
]


def ledger_path(export):
    return os.path.join(LEDGERS, export["file"])


def expected_output(export):
    """The output kept beside the ledger for its recipe."""
    with open(os.path.join(LEDGERS, export["expected"]), "rb") as file:
        return file.read()


def query_of(arguments):
    """The tool's options as the query of POST /api/batch."""
    pairs = []
    for i in range(0, len(arguments), 2):
        pairs.append((arguments[i][2:], arguments[i + 1]))
    return urllib.parse.urlencode(pairs, quote_via=urllib.parse.quote)
