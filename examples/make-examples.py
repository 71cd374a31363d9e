#!/usr/bin/env python3
"""Makes the example database and the example report forms.

Usage: make-examples.py [OUTDIR] [--rows N]

Writes into OUTDIR (default: the current folder):
  shop.db               an SQLite database: customers and their orders (dates, money, integers,
                        nulls, a memo column) and the table "grouped_rows" of the fourth example
  grouped-list.form     1. orders grouped by customer city: group header and footer with the sum
                           and count of the amounts, grand totals in the report footer, a page
                           header and a page footer with "Page n of m" (two passes)
  master-detail.form    2. customers on the detail band, each customer's orders on a sub-data
                           band with its own data source, data header and data footer
  long-memo.form        3. customer notes: a long memo that splits across bands and pages
  grouped-rows.form     4. the "grouped rows" benchmark report: id, name, city and amount of
                           N rows (--rows, default 1000) sorted by city, 20 cities, a group per
                           city with the sum of the amounts, a page footer with the page number

The forms name their database as "shop.db", a path relative to the form's own folder, and use
only the published properties of the report classes and of the data classes (TSqlDataSet,
TDataSource). The data are the same on every run (a fixed random seed).
"""
import argparse
import datetime
import os
import random
import sqlite3
import sys

CITIES = [
    "Aberdeen", "Bergen", "Cork", "Dijon", "Eindhoven", "Faro", "Graz", "Hamburg",
    "Innsbruck", "Jena", "Kassel", "Lyon", "Malmo", "Nantes", "Oslo", "Porto",
    "Quimper", "Rouen", "Siena", "Toulouse",
]
FIRST = ["Anna", "Bruno", "Clara", "Dmitri", "Elena", "Farid", "Greta", "Hugo", "Ines",
         "Jonas", "Katya", "Luca", "Maren", "Nils", "Olga", "Pavel", "Rosa", "Sven", "Tomas",
         "Ursula", "Vera", "Wim", "Yusuf", "Zoe"]
LAST = ["Abel", "Brandt", "Costa", "Dahl", "Engel", "Fischer", "Garcia", "Holm", "Ivers",
        "Jansen", "Keller", "Lind", "Moreau", "Novak", "Olsen", "Petit", "Quist", "Roth",
        "Silva", "Torres", "Ulrich", "Vogel", "Weiss", "Young"]
WORDS = ("the customer asked for delivery before noon and a call ahead when the driver is "
         "near; invoices go to the accounts office on the second floor; goods are checked "
         "on arrival and any damage is reported within two days; the loading bay closes at "
         "five and is shut on public holidays; pallets are returned with the next delivery").split()

# The cities of the first three examples and how many customers live in each.
SHOP_CITIES = CITIES[:8]
CUSTOMERS = 48
ORDERS_PER_CUSTOMER = (2, 9)


def make_database(path, rows, rng):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript("""
        CREATE TABLE customers (
          id INTEGER PRIMARY KEY,
          name VARCHAR(40) NOT NULL,
          city VARCHAR(30) NOT NULL,
          since DATE NOT NULL,
          credit_limit MONEY,
          notes MEMO
        );
        CREATE TABLE orders (
          id INTEGER PRIMARY KEY,
          customer_id INTEGER NOT NULL REFERENCES customers(id),
          order_date DATE NOT NULL,
          quantity INTEGER NOT NULL,
          amount MONEY NOT NULL,
          shipped DATE,
          remarks VARCHAR(60)
        );
        CREATE TABLE grouped_rows (
          id INTEGER PRIMARY KEY,
          name VARCHAR(40) NOT NULL,
          city VARCHAR(30) NOT NULL,
          amount MONEY NOT NULL
        );
    """)
    start = datetime.date(2024, 1, 2)
    order_id = 1
    for cid in range(1, CUSTOMERS + 1):
        name = f"{rng.choice(FIRST)} {rng.choice(LAST)}"
        city = SHOP_CITIES[(cid * 5) % len(SHOP_CITIES)]
        since = start - datetime.timedelta(days=rng.randrange(30, 3000))
        credit = None if cid % 7 == 0 else rng.randrange(10, 500) * 100
        notes = make_note(cid, rng)
        db.execute("INSERT INTO customers VALUES (?, ?, ?, ?, ?, ?)",
                   (cid, name, city, since.isoformat(), credit, notes))
        for _ in range(rng.randint(*ORDERS_PER_CUSTOMER)):
            day = start + datetime.timedelta(days=rng.randrange(0, 360))
            quantity = rng.randint(1, 40)
            amount = round(quantity * rng.randrange(150, 9000) / 100, 2)
            shipped = None if rng.random() < 0.2 else (day + datetime.timedelta(days=rng.randint(1, 9))).isoformat()
            remarks = None if rng.random() < 0.6 else rng.choice(
                ["urgent", "gift wrap", "call first", "partial delivery", "back order"])
            db.execute("INSERT INTO orders VALUES (?, ?, ?, ?, ?, ?, ?)",
                       (order_id, cid, day.isoformat(), quantity, amount, shipped, remarks))
            order_id += 1
    db.executemany("INSERT INTO grouped_rows VALUES (?, ?, ?, ?)",
                   grouped_rows(rows, rng))
    db.commit()
    db.close()


def make_note(cid, rng):
    """Most customers have a short note, some none, and customer 3 a note long enough to run
    over several pages; customer 5's note has characters beyond Latin-1."""
    if cid % 6 == 4:
        return None
    if cid == 3:
        paragraphs = []
        for p in range(1, 41):
            words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(30, 60)))
            paragraphs.append(f"{p}. {words[0].upper()}{words[1:]}.")
        return "\r\n".join(paragraphs)
    if cid == 5:
        return "Zahlung per \u00dcberweisung; \u0141\u00f3d\u017a office \u2013 contact: \u0141ukasz."
    words = " ".join(rng.choice(WORDS) for _ in range(rng.randint(6, 25)))
    return words[0].upper() + words[1:] + "."


def grouped_rows(count, rng):
    """count rows, the cities spread evenly, amounts with cents."""
    for i in range(1, count + 1):
        yield (i, f"{rng.choice(FIRST)} {rng.choice(LAST)}", CITIES[i % len(CITIES)],
               rng.randrange(100, 1000000) / 100)


# ---------------------------------------------------------------------------------------------
# Form files: "object Name: TClass", its properties one a line, then its child objects, "end".

def text(value):
    """A form-file string: printable ASCII in quotes, any other character as #n."""
    out, quoted = [], False
    for ch in value:
        if " " <= ch <= "~" and ch != "'":
            if not quoted:
                out.append("'")
                quoted = True
            out.append(ch)
        else:
            if quoted:
                out.append("'")
                quoted = False
            out.append(f"#{ord(ch)}")
    if quoted:
        out.append("'")
    return "".join(out) or "''"


class Lines(list):
    """A list of strings, written one a line: "Key = (", the items, the last one closing it."""


class Obj:
    def __init__(self, name, cls, props=(), children=()):
        self.name, self.cls = name, cls
        self.props = list(props)
        self.children = list(children)

    def write(self, indent=0):
        pad = "  " * indent
        out = [f"{pad}object {self.name}: {self.cls}"]
        for key, value in self.props:
            if isinstance(value, Lines):
                out.append(f"{pad}  {key} = (")
                out.extend(f"{pad}    {text(item)}" for item in value)
                out[-1] += ")"
            else:
                out.append(f"{pad}  {key} = {value}")
        for child in self.children:
            out.extend(child.write(indent + 1))
        out.append(f"{pad}end")
        return out


# Report layout, in pixels at the report's 96 pixels per inch: A4 with half-inch margins leaves
# 7.27 x 10.69 inches.
PPI = 96
WIDTH = 698
FONT = [("Font.Name", text("Arial")), ("Font.Height", -12)]
BOLD = FONT + [("Font.Style", "[fsBold]")]
TITLE = [("Font.Name", text("Arial")), ("Font.Height", -19), ("Font.Style", "[fsBold]")]

# Where the report stands on its form and how big the form opens (pixels): the whole report
# shows, with the data sets' icons (28 pixels and their names) in a row below it.
REPORT_LEFT, REPORT_TOP, REPORT_WIDTH, REPORT_HEIGHT = 8, 8, 400, 200
ICON_STEP = 64
ICON_TOP = REPORT_TOP + REPORT_HEIGHT + 8
FORM_CLIENT_WIDTH = REPORT_LEFT + REPORT_WIDTH + 8
FORM_CLIENT_HEIGHT = ICON_TOP + 28 + 20


def geometry(left, top, width, height):
    return [("Left", left), ("Top", top), ("Width", width), ("Height", height)]


def caption(name, left, top, width, value, font=FONT, align=None, height=16):
    props = geometry(left, top, width, height) + font + [("Caption", text(value))]
    if align:
        props.append(("AlignHorizontal", align))
    return Obj(name, "TJexTextLabel", props)


def field(name, left, top, width, variable, fmt=(), font=FONT, align=None, height=16, extra=()):
    props = geometry(left, top, width, height) + font
    if align:
        props.append(("AlignHorizontal", align))
    props.append(("Variable", variable))
    props.extend((f"DataFormat.{k}", v) for k, v in fmt)
    props.extend(extra)
    return Obj(name, "TJexvarlabel", props)


def total(name, left, top, width, variable, total_type, fmt, font=BOLD, height=16):
    props = geometry(left, top, width, height) + font + [
        ("TotalVariable", variable), ("TotalType", total_type)]
    props.extend((f"DataFormat.{k}", v) for k, v in fmt)
    return Obj(name, "TJexTotalvarLabel", props)


MONEY = [("FloatFormat", "ffNumber"), ("Digits", 2)]
COUNT = [("FloatFormat", "ffNumber"), ("Digits", 0)]
DATE = [("DisplayFormat", text("yyyy-mm-dd"))]


class Page:
    """The bands, levels, groups and variables of one report page, laid out top to bottom as the
    design shows them."""

    def __init__(self):
        self.bands, self.others, self.top = [], [], 20

    def level(self, name, header=False):
        props = []
        if header:
            props.append(("IsHeader", "True"))
        self.others.append(Obj(name, "TJexLevel", props))
        return name

    def band(self, name, caption_text, height, labels=(), cls="TJexBand", level_header=False,
             extra=()):
        level = self.level(name + "level", level_header)
        props = geometry(0, self.top, WIDTH, height) + [
            ("BandName", text(caption_text)), ("Updatelevel", level)] + list(extra)
        self.bands.append(Obj(name, cls, props, labels))
        self.top += height + 15
        return name

    def hidden(self, name, caption_text, level_header):
        """A main band the report does not use: hidden, 5 pixels high, as a new page has it."""
        return self.band(name, caption_text, 5, level_header=level_header,
                         extra=[("Visible", "False")])

    def var(self, name, cls, props):
        self.others.append(Obj(name, cls, props))
        return name

    def db_var(self, name, source, field_name, level):
        return self.var(name, "TJexDBVar", [
            ("DataField", text(field_name)), ("DataSource", source), ("UpdateLevel", level)])


def sql_data(name, sql_lines):
    return [Obj(name, "TSqlDataSet", [("DatabaseName", text("shop.db")),
                                       ("SQL.Strings", Lines(sql_lines))]),
            Obj(name + "Source", "TDataSource", [("DataSet", name)])]


def report_form(form_name, data, page_props, page):
    """The form: its data sets and sources, then the report with its one page. A report header
    or footer the report does not use is there, hidden, as every page has its five main bands."""
    given = {key for key, _ in page_props}
    if "Head" not in given:
        page_props.append(("Head", page.hidden("ReportHeaderBand", "Report Header", True)))
    if "Foot" not in given:
        page_props.append(("Foot", page.hidden("ReportFooterBand", "Report Footer", False)))
    page_obj = Obj("ReportPage", "TJexGrouppage",
                   [("Left", 0), ("Top", 0), ("Width", WIDTH + 3), ("Height", page.top)] + [
                       ("PageSetup.Size", "psA4"), ("PageSetup.Orientation", "poPortrait"),
                       ("PageSetup.Destination", "destFile")] + page_props,
                   page.bands + page.others)
    report = Obj("Report", "TJexReport",
                 [("Left", REPORT_LEFT), ("Top", REPORT_TOP), ("Width", REPORT_WIDTH),
                  ("Height", REPORT_HEIGHT), ("Prompt", "False"), ("PixelsPerInch", PPI)],
                 [page_obj])
    # The data sets' icons in a row below the report, clear of its tool buttons.
    for i, obj in enumerate(data):
        obj.props += [("Left", REPORT_LEFT + ICON_STEP * i), ("Top", ICON_TOP)]
    form = Obj(form_name, "TForm", [("Caption", text(form_name)),
                                    ("ClientWidth", FORM_CLIENT_WIDTH),
                                    ("ClientHeight", FORM_CLIENT_HEIGHT)], data + [report])
    return "\n".join(form.write()) + "\n"


def page_footer(page):
    """A page footer with the page number, from a page variable on the page header's level."""
    number = page.var("PageNumberVar", "TJexPageVar", [("UpdateLevel", "PageHeaderBandlevel")])
    return page.band("PageFooterBand", "Page Footer", 24, [
        field("PageNumberLabel", WIDTH - 150, 4, 150, number,
              [("DisplayFormat", text("'Page '0"))], align="laRight")])


def grouped_list():
    """1. Orders grouped by city, totals per city and for all, "Page n of m"."""
    data = sql_data("Orders", [
        "SELECT c.city, c.name, o.id, o.order_date, o.quantity, o.amount, o.shipped",
        "FROM orders o JOIN customers c ON c.id = o.customer_id",
        "ORDER BY c.city, c.name, o.order_date, o.id"])
    p = Page()
    columns = [("Customer", 0, 200, None), ("Order", 210, 60, "laRight"),
               ("Date", 290, 90, None), ("Qty", 390, 50, "laRight"),
               ("Amount", 450, 110, "laRight"), ("Shipped", 590, 100, None)]
    page_head = p.band("PageHeaderBand", "Page Header", 58, [
        caption("TitleLabel", 0, 2, WIDTH, "Orders by city", TITLE, "laCenter", 28)] + [
        caption(f"Heading{i}", left, 36, width, title, BOLD, align)
        for i, (title, left, width, align) in enumerate(columns)], level_header=True)
    detail_level = "DetailBandlevel"
    city = p.db_var("CityVar", "OrdersSource", "city", detail_level)
    name = p.db_var("NameVar", "OrdersSource", "name", detail_level)
    order = p.db_var("OrderVar", "OrdersSource", "id", detail_level)
    when = p.db_var("DateVar", "OrdersSource", "order_date", detail_level)
    quantity = p.db_var("QuantityVar", "OrdersSource", "quantity", detail_level)
    amount = p.db_var("AmountVar", "OrdersSource", "amount", detail_level)
    shipped = p.db_var("ShippedVar", "OrdersSource", "shipped", detail_level)
    amounts = p.var("AmountTotal", "TJexTotalvar", [("Variable", amount),
                                                    ("UpdateLevel", detail_level)])
    pages = p.var("PageOfPagesVar", "TJexExprVar", [("DataType", "dtypeString"),
                                                    ("OnGetData", "PageOfPages"),
                                                    ("UpdateLevel", "PageHeaderBandlevel")])
    city_head = p.band("CityHeaderBand", "City Header", 26, [
        caption("CityCaption", 0, 6, 40, "City:", BOLD),
        field("CityLabel", 44, 6, 300, city, font=BOLD)], level_header=True)
    detail = p.band("DetailBand", "Detail", 18, [
        field("NameLabel", 0, 1, 200, name),
        field("OrderLabel", 210, 1, 60, order, align="laRight"),
        field("DateLabel", 290, 1, 90, when, DATE),
        field("QuantityLabel", 390, 1, 50, quantity, align="laRight"),
        field("AmountLabel", 450, 1, 110, amount, MONEY, align="laRight"),
        field("ShippedLabel", 590, 1, 100, shipped, DATE + [("SuppressNulls", "True")])])
    city_foot = p.band("CityFooterBand", "City Footer", 30, [
        caption("CityCountCaption", 210, 4, 120, "Orders in the city:", BOLD),
        total("CityCountLabel", 330, 4, 50, amounts, "ttCount", COUNT),
        total("CitySumLabel", 450, 4, 110, amounts, "ttSum", MONEY)])
    page_foot = p.band("PageFooterBand", "Page Footer", 24, [
        field("PageOfPagesLabel", 0, 4, WIDTH, pages, align="laCenter")])
    foot = p.band("ReportFooterBand", "Report Footer", 34, [
        caption("GrandCaption", 0, 8, 200, "All cities", BOLD),
        total("GrandCountLabel", 330, 8, 50, amounts, "ttCount", COUNT),
        total("GrandSumLabel", 450, 8, 110, amounts, "ttSum", MONEY)])
    p.others.append(Obj("CityGroup", "TJexGroup", [
        ("Header", city_head), ("Footer", city_foot), ("Variable", city), ("Level", 0)]))
    return report_form("GroupedListForm", data, [
        ("TwoPass", "True"), ("Description", text("Orders by city")),
        ("DataSource", "OrdersSource"), ("Detail", detail), ("Foot", foot),
        ("PageHead", page_head), ("PageFoot", page_foot)], p)


def master_detail():
    """2. Customers, each with their orders on a sub-data band of its own data source."""
    data = sql_data("Customers", [
        "SELECT id, name, city, since, credit_limit FROM customers ORDER BY name, id"])
    data += sql_data("Orders", [
        "SELECT customer_id, id, order_date, quantity, amount, remarks",
        "FROM orders ORDER BY customer_id, order_date, id"])
    p = Page()
    page_head = p.band("PageHeaderBand", "Page Header", 40, [
        caption("TitleLabel", 0, 4, WIDTH, "Customers and their orders", TITLE, "laCenter", 28)],
        level_header=True)
    detail_level = "DetailBandlevel"
    name = p.db_var("NameVar", "CustomersSource", "name", detail_level)
    city = p.db_var("CityVar", "CustomersSource", "city", detail_level)
    since = p.db_var("SinceVar", "CustomersSource", "since", detail_level)
    credit = p.db_var("CreditVar", "CustomersSource", "credit_limit", detail_level)
    detail = p.band("DetailBand", "Detail", 26, [
        field("NameLabel", 0, 6, 220, name, font=BOLD),
        field("CityLabel", 230, 6, 120, city),
        caption("SinceCaption", 360, 6, 90, "customer since"),
        field("SinceLabel", 450, 6, 90, since, DATE),
        field("CreditLabel", 550, 6, 140, credit, MONEY, align="laRight")])
    orders_level = "OrdersBandlevel"
    order = p.db_var("OrderVar", "OrdersSource", "id", orders_level)
    when = p.db_var("OrderDateVar", "OrdersSource", "order_date", orders_level)
    quantity = p.db_var("QuantityVar", "OrdersSource", "quantity", orders_level)
    amount = p.db_var("AmountVar", "OrdersSource", "amount", orders_level)
    remarks = p.db_var("RemarksVar", "OrdersSource", "remarks", orders_level)
    amounts = p.var("AmountTotal", "TJexTotalvar", [("Variable", amount),
                                                    ("UpdateLevel", orders_level)])
    columns = [("Order", 40, 60, "laRight"), ("Date", 120, 90, None),
               ("Qty", 220, 50, "laRight"), ("Amount", 280, 110, "laRight"),
               ("Remarks", 420, 200, None)]
    p.band("OrdersHeadBand", "Orders Header", 18, [
        caption(f"Heading{i}", left, 1, width, title, BOLD, align)
        for i, (title, left, width, align) in enumerate(columns)],
        cls="TJexDataHeadBand", level_header=True, extra=[("Band", "OrdersBand")])
    p.band("OrdersBand", "Orders", 18, [
        field("OrderLabel", 40, 1, 60, order, align="laRight"),
        field("OrderDateLabel", 120, 1, 90, when, DATE),
        field("QuantityLabel", 220, 1, 50, quantity, align="laRight"),
        field("AmountLabel", 280, 1, 110, amount, MONEY, align="laRight"),
        field("RemarksLabel", 420, 1, 200, remarks)],
        cls="TJexSubDataBand", extra=[("Band", detail), ("DataSource", "OrdersSource"),
                                      ("OnDataFilter", "MasterKeyFilter")])
    p.band("OrdersFootBand", "Orders Footer", 22, [
        caption("OrdersCountCaption", 40, 3, 60, "Orders:", BOLD),
        total("OrdersCountLabel", 100, 3, 40, amounts, "ttCount", COUNT),
        caption("OrdersSumCaption", 220, 3, 50, "Total:", BOLD),
        total("OrdersSumLabel", 280, 3, 110, amounts, "ttSum", MONEY)],
        cls="TJexDataFootBand", extra=[("Band", "OrdersBand")])
    page_foot = page_footer(p)
    return report_form("MasterDetailForm", data, [
        ("Description", text("Customers and their orders")),
        ("DataSource", "CustomersSource"), ("Detail", detail), ("PageHead", page_head),
        ("PageFoot", page_foot)], p)


def long_memo():
    """3. Customer notes: memo labels that grow and split across bands and pages."""
    data = sql_data("Customers", ["SELECT id, name, city, notes FROM customers ORDER BY id"])
    p = Page()
    page_head = p.band("PageHeaderBand", "Page Header", 40, [
        caption("TitleLabel", 0, 4, WIDTH, "Customer notes", TITLE, "laCenter", 28)],
        level_header=True)
    detail_level = "DetailBandlevel"
    name = p.db_var("NameVar", "CustomersSource", "name", detail_level)
    city = p.db_var("CityVar", "CustomersSource", "city", detail_level)
    notes = p.db_var("NotesVar", "CustomersSource", "notes", detail_level)
    detail = p.band("DetailBand", "Detail", 44, [
        field("NameLabel", 0, 4, 200, name, font=BOLD),
        field("CityLabel", 0, 22, 200, city),
        field("NotesLabel", 210, 4, WIDTH - 210, notes, height=36,
              extra=[("WrapText", "True"), ("Stretch", "True")])],
        extra=[("Stretch", "True")])
    page_foot = page_footer(p)
    return report_form("LongMemoForm", data, [
        ("Description", text("Customer notes")), ("DataSource", "CustomersSource"),
        ("Detail", detail), ("PageHead", page_head), ("PageFoot", page_foot)], p)


def grouped_rows_form():
    """4. The "grouped rows" benchmark report."""
    data = sql_data("Rows", ["SELECT id, name, city, amount FROM grouped_rows ORDER BY city, id"])
    p = Page()
    page_head = p.band("PageHeaderBand", "Page Header", 30, [
        caption("TitleLabel", 0, 4, WIDTH, "Grouped rows", BOLD, "laCenter", 20)],
        level_header=True)
    detail_level = "DetailBandlevel"
    ident = p.db_var("IdVar", "RowsSource", "id", detail_level)
    name = p.db_var("NameVar", "RowsSource", "name", detail_level)
    city = p.db_var("CityVar", "RowsSource", "city", detail_level)
    amount = p.db_var("AmountVar", "RowsSource", "amount", detail_level)
    amounts = p.var("AmountTotal", "TJexTotalvar", [("Variable", amount),
                                                    ("UpdateLevel", detail_level)])
    city_head = p.band("CityHeaderBand", "City Header", 20, [
        caption("CityCaption", 0, 2, 40, "City:", BOLD),
        field("CityHeadLabel", 44, 2, 300, city, font=BOLD)], level_header=True)
    detail = p.band("DetailBand", "Detail", 16, [
        field("IdLabel", 0, 0, 70, ident, align="laRight"),
        field("NameLabel", 90, 0, 220, name),
        field("CityLabel", 320, 0, 150, city),
        field("AmountLabel", 480, 0, 120, amount, MONEY, align="laRight")])
    city_foot = p.band("CityFooterBand", "City Footer", 22, [
        caption("SumCaption", 320, 3, 150, "Sum:", BOLD),
        total("SumLabel", 480, 3, 120, amounts, "ttSum", MONEY)])
    page_foot = page_footer(p)
    p.others.append(Obj("CityGroup", "TJexGroup", [
        ("Header", city_head), ("Footer", city_foot), ("Variable", city), ("Level", 0)]))
    return report_form("GroupedRowsForm", data, [
        ("Description", text("Grouped rows")), ("DataSource", "RowsSource"), ("Detail", detail),
        ("PageHead", page_head), ("PageFoot", page_foot)], p)


FORMS = {
    "grouped-list.form": grouped_list,
    "master-detail.form": master_detail,
    "long-memo.form": long_memo,
    "grouped-rows.form": grouped_rows_form,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir", nargs="?", default=".")
    parser.add_argument("--rows", type=int, default=1000,
                        help="rows of the grouped-rows table (default 1000)")
    args = parser.parse_args()
    if args.rows < 1:
        parser.error("--rows must be at least 1")
    os.makedirs(args.outdir, exist_ok=True)
    make_database(os.path.join(args.outdir, "shop.db"), args.rows, random.Random(20240102))
    for name, make in FORMS.items():
        with open(os.path.join(args.outdir, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(make())
    print(os.path.abspath(args.outdir))


if __name__ == "__main__":
    sys.exit(main())
