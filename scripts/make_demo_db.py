#!/usr/bin/env python3
"""Writes a demo company database: a SQLite file with an OITM table shaped
like an item master. Deterministic: the same arguments give the same file.

usage: make_demo_db.py FILE [--rows N] [--company test|shop]

--company test (the default) is the tests' and benchmarks' company: codes
A000001, A000002, ... and, at the end, a few rows with awkward values (quotes,
Code 39 characters in codes, null fields, a duplicated code, barcodes that
Code 39 cannot hold).
--company shop is the company scripts/demo.sh opens: item codes of six digits
(100001, 100002, ...), as shops that print from the code search number their
items; descriptions in Spanish, some written in capitals as an older system
left them; barcodes of 13 digits, some alphanumeric Code 39 values and one
item without a barcode. Every value prints as a label.
"""
import argparse
import os
import random
import sqlite3

NOUNS = ["Tornillo", "Tuerca", "Arandela", "Cable", "Manguera", "Llave", "Bombilla", "Cinta",
         "Caja", "Tubo", "Codo", "Válvula", "Bisagra", "Candado", "Pintura", "Brocha", "Taladro",
         "Martillo", "Destornillador", "Alicate", "Guante", "Casco", "Enchufe", "Interruptor",
         "Regleta", "Pegamento", "Silicona", "Lija", "Escalera", "Carretilla", "Tijera", "Cúter"]
ADJECTIVES = ["galvanizado", "inoxidable", "de latón", "reforzado", "flexible", "eléctrico",
              "de acero", "plástico", "térmico", "impermeable", "ajustable", "profesional",
              "de cobre", "antideslizante", "blanco", "negro", "rojo", "azul", "pequeño", "grande"]
SIZES = ["M4", "M6", "M8", "1/2\"", "3/4\"", "10 mm", "25 mm", "2,5 m", "5 m", "10 m", "1 L",
         "4 L", "100 W", "60 W", "nº 2", "nº 5", "talla L", "talla XL"]
# The shop sells a few articles whose names carry an "ñ".
SHOP_NOUNS = NOUNS + ["Cañería", "Piñón", "Muñequilla"]
UNITS = ["UND", "CAJA", "PAQ", "M", "L", "KG"]


def ean13(rng):
    digits = [rng.randrange(10) for _ in range(12)]
    digits[0] = 8  # a European-looking prefix
    total = sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits))
    return "".join(map(str, digits)) + str((10 - total % 10) % 10)


def code39_value(rng):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return "".join(rng.choice(letters) for _ in range(3)) + "-" + str(rng.randrange(10000, 99999))


def description(rng, nouns=NOUNS):
    parts = [rng.choice(nouns), rng.choice(ADJECTIVES)]
    if rng.random() < 0.7:
        parts.append(rng.choice(SIZES))
    return " ".join(parts)


def regular_items(rng, count):
    for n in range(1, count + 1):
        code = "A%06d" % n
        barcode = ean13(rng) if rng.random() < 0.8 else code39_value(rng)
        yield (code, description(rng), barcode, rng.choice(UNITS), round(rng.uniform(0, 500), 2))


def shop_barcode(rng, name):
    # A supplier's own code: three letters of the article (no accents) and a number.
    if rng.random() < 0.15:
        letters = name.split()[0][:3].upper().translate(str.maketrans("ÁÉÍÓÚÑ", "AEIOUN"))
        return "%s-%05d" % (letters, rng.randrange(10000, 100000))
    return ean13(rng)


def shop_items(rng, count):
    without_barcode = count // 2  # one item has none
    for n in range(count):
        name = description(rng, SHOP_NOUNS)
        if rng.random() < 0.25:
            name = name.upper()
        barcode = "" if n == without_barcode else shop_barcode(rng, name)
        yield ("%06d" % (100001 + n), name, barcode, rng.choice(UNITS), round(rng.uniform(0, 500), 2))


AWKWARD = [
    ("A'POSTROFE", "Item con apóstrofe en el código", "7701234567890", "UND", 1.0),
    ("STAR*1", "Estrella * en el código", "STAR*1", "UND", 2.0),
    ("PCT%2", "Porcentaje 100% algodón", "PCT%2", "UND", 3.0),
    ("UND_3", "Guion_bajo en el nombre", "8412345000017", "UND", 4.0),
    ("HASH#4", "Almohadilla # y 'comillas'", "HASH-4", "UND", 5.0),
    ("DUP-01", "Artículo duplicado (primera fila)", "8400000000011", "UND", 6.0),
    ("DUP-01", "Artículo duplicado (segunda fila)", "8400000000028", "UND", 7.0),
    ("NULLBAR", "Artículo sin código de barras", None, "UND", 8.0),
    ("NULLNAME", None, "8400000000035", "UND", 9.0),
    ("LOWER-1", "Código de barras en minúsculas", "abc-123", "UND", 10.0),
    ("ACCENT-1", "Código de barras con acento", "CAÑA-7", "UND", 11.0),
    ("LONG-1",
     "Juego completo de herramientas profesionales para mantenimiento industrial con maletín "
     "reforzado, incluye llaves combinadas, destornilladores de precisión y alicates aislados",
     "8400000000042", "UND", 12.0),
    ("NEAR-2", "Código de barras mayor, antes en la lista", "8400000000059", "UND", 13.0),
    ("NEAR-3", "Código de barras menor, después en la lista", "8400000000058", "UND", 14.0),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--rows", type=int)
    parser.add_argument("--company", choices=["test", "shop"], default="test")
    args = parser.parse_args()
    if args.rows is None:
        args.rows = 3000 if args.company == "shop" else 5000
    if os.path.exists(args.file):
        os.remove(args.file)
    rng = random.Random(20261215)
    db = sqlite3.connect(args.file)
    db.execute("CREATE TABLE OITM (ItemCode NVARCHAR(50) NOT NULL, ItemName NVARCHAR(100), "
               "CodeBars NVARCHAR(254), InvntryUom NVARCHAR(100), OnHand NUMERIC(19,6))")
    if args.company == "shop":
        db.executemany("INSERT INTO OITM VALUES (?,?,?,?,?)", shop_items(rng, args.rows))
        db.commit()
        db.close()
        return
    rows = list(regular_items(rng, max(0, args.rows - len(AWKWARD)))) if args.rows < 100000 else None
    if rows is not None:
        db.executemany("INSERT INTO OITM VALUES (?,?,?,?,?)", rows + AWKWARD)
    else:
        db.executemany("INSERT INTO OITM VALUES (?,?,?,?,?)", regular_items(rng, args.rows - len(AWKWARD)))
        db.executemany("INSERT INTO OITM VALUES (?,?,?,?,?)", AWKWARD)
    db.commit()
    db.close()


if __name__ == "__main__":
    main()
