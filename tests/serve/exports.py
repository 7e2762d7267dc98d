"""The three exports of the serve tests, in tests/serve/fixtures/."""
import urllib.parse

# Exports as spreadsheets and ERP systems write them: what the page should find in
# each, what the user then chooses, and the options of `selvaran batch` for the same.
EXPORTS = [
    {"file": "bulgarian.csv",
     "found": {"delimiter": ";", "decimal": ",", "thousands": ".", "date-format": "%d.%m.%Y",
               "encoding": "UTF-8", "amount-column": "Сума", "from-column": "Валута",
               "date-column": "Дата", "skip-rows": "1", "skip-footer": "1"},
     # Balances of the year before the changeover, booked on its first day; wages by
     # the Bulgarian payments rule.
     "chosen": {"date-column": "", "date-fixed": "01.01.2026", "rounding": "bg-payments"},
     "tool": ["--delimiter", ";", "--decimal", ",", "--thousands", ".", "--date-format",
              "%d.%m.%Y", "--skip-rows", "1", "--skip-footer", "1", "--amount-column", "Сума",
              "--from-column", "Валута", "--date", "01.01.2026", "--to", "EUR",
              "--rounding", "bg-payments"]},
    {"file": "german.csv",
     "found": {"delimiter": ";", "decimal": ",", "thousands": ".", "date-format": "%d.%m.%Y",
               "encoding": "WINDOWS-1252", "amount-column": "Betrag",
               "from-column": "Währung", "date-column": "Buchungsdatum", "skip-rows": "1",
               "skip-footer": "1"},
     "chosen": {},
     "tool": ["--delimiter", ";", "--decimal", ",", "--thousands", ".", "--date-format",
              "%d.%m.%Y", "--encoding", "WINDOWS-1252", "--skip-rows", "1", "--skip-footer",
              "1", "--amount-column", "Betrag",
              "--from-column", "Währung", "--date-column", "Buchungsdatum", "--to", "EUR"]},
    {"file": "croatian.csv",
     "found": {"delimiter": ";", "decimal": ",", "thousands": " ", "date-format": "%Y-%m-%d",
               "encoding": "UTF-8", "amount-column": "Iznos", "from-column": "Valuta",
               "date-column": "Datum", "skip-rows": "1", "skip-footer": "1"},
     "chosen": {},
     "tool": ["--delimiter", ";", "--decimal", ",", "--thousands", " ", "--date-format",
              "%Y-%m-%d", "--skip-rows", "1", "--skip-footer", "1", "--amount-column", "Iznos",
              "--from-column", "Valuta", "--date-column", "Datum", "--to", "EUR"]},
]


def query_of(arguments):
    """The tool's options as the query of POST /api/batch."""
    pairs = []
    for i in range(0, len(arguments), 2):
        pairs.append((arguments[i][2:], arguments[i + 1]))
    return urllib.parse.urlencode(pairs, quote_via=urllib.parse.quote)
