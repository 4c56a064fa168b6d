"""A spreadsheet-style reader takes the exported files: each golden file read with Python's csv
module as tab-separated text without quoting gives the header and rows of the right width."""
import csv
import sys

EXPECTED = {"services.txt": (22, "Service Name"), "bouquets.txt": (26, "Bouquetnumber")}


def check(path, width, first):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    assert rows, path
    assert rows[0][0] == first and rows[0][-1] == "Modulation", rows[0]
    for n, row in enumerate(rows):
        assert len(row) == width, (path, n, row)
    with open(path, "rb") as f:
        raw = f.read()
    assert raw.count(b"\r\n") == len(rows) and raw.count(b"\n") == len(rows), path
    return rows


def main():
    folder = sys.argv[1]
    services = check(folder + "/services.txt", *EXPECTED["services.txt"])
    bouquets = check(folder + "/bouquets.txt", *EXPECTED["bouquets.txt"])
    # Cells keep their leading blanks and signs: no quoting or trimming by the reader.
    fec = [r[8] for r in services[1:]]
    assert " 3/4" in fec and " 9/10" in fec and "invalid" in fec, fec
    assert services[1][3] == "-3.0", services[1]
    assert any(r[3] == "Sat Mix" for r in bouquets[1:])
    assert int(bouquets[-1][0]) < 0, bouquets[-1]
    print("ok", len(services) - 1, "services,", len(bouquets) - 1, "bouquet entries")


if __name__ == "__main__":
    main()
