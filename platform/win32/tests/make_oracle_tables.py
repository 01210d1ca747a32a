"""Writes the tables the code-page and number-format tests compare with:
Python's codecs for 1252 and 932, its UTF-8 decoder on bad input, and its
decimal rounding (half away from zero) for given number formats."""
import decimal
import os
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def units(text):
    data = text.encode("utf-16-le")
    return " ".join("%04X" % int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2))


def decode_table(cp, leads):
    with open(os.path.join(out, "decode_%d.txt" % cp), "w") as f:
        for b in range(256):
            seqs = [bytes([b, t]) for t in range(1, 256)] if b in leads else [bytes([b])]
            for s in seqs:
                try:
                    f.write("%s %s\n" % (s.hex().upper(), units(s.decode("cp%d" % cp))))
                except UnicodeDecodeError:
                    f.write("%s -\n" % s.hex().upper())


def encode_table(cp):
    with open(os.path.join(out, "encode_%d.txt" % cp), "w") as f:
        for u in range(1, 0x10000):
            if 0xD800 <= u <= 0xDFFF:
                continue
            try:
                f.write("%04X %s\n" % (u, chr(u).encode("cp%d" % cp).hex().upper()))
            except UnicodeEncodeError:
                f.write("%04X -\n" % u)


decode_table(1252, set())
encode_table(1252)
decode_table(932, set(range(0x81, 0xA0)) | set(range(0xE0, 0xFD)))
encode_table(932)

bad_utf8 = [b"\x80", b"\xC0\xAF", b"\xE0\x80\xAF", b"\xED\xA0\x80", b"\xF4\x90\x80\x80", b"\xF0\x9F\x98",
            b"a\xE2\x82", b"\xE2\x82\xACb", b"\xC3", b"\xFF\xFE", b"\xF0\x9F\x98\x80", b"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41"]
with open(os.path.join(out, "utf8_bad.txt"), "w") as f:
    for s in bad_utf8:
        f.write("%s %s\n" % (s.hex().upper(), units(s.decode("utf-8", "replace"))))

cases = ["0.125", "2.675", "1234.5", "-1234.5", "999.995", "-0.5", "0.005", "123456789.987654321", "7",
         "0.0", "1e0", "-999999.999", "5.55", ".5", "00012.5", "1000000", "-0.125"]
with open(os.path.join(out, "numbers.txt"), "w") as f:
    for c in cases:
        if "e" in c:
            continue
        for digits in (0, 1, 2, 3, 9):
            q = decimal.Decimal(c).quantize(decimal.Decimal(1).scaleb(-digits), rounding=decimal.ROUND_HALF_UP)
            text = "{:,f}".format(q)
            if q == 0:
                text = text.lstrip("-")  # a value rounded to zero prints no sign
            f.write("%s %d %s\n" % (c, digits, text))
