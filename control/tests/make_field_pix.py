#!/usr/bin/env python3
"""Writes the expected pictures of the time and date field tests (pix/*.pix).

Every picture is laid out here by hand: frames, field rectangles, texts at
the pixel positions worked out from the fields' layout rules for the 6x13
built-in face (margins 3 and 2, numbers 12 wide, AM/PM 12, day names up to
54, 12-pixel separator gaps, the 19-pixel spin button). Only the glyph
shapes are read, from the face's table. Run it again after changing a
picture's description below.
"""
from pix_picture import Picture


def frame(p, three_d):
    if three_d:
        p.ring(0, 0, p.w, p.h, "s", ".")
        p.ring(1, 1, p.w - 1, p.h - 1, "#", "f")
        return 2
    p.ring(0, 0, p.w, p.h, "#", "#")
    return 1


def field(p, b, x0, x1, text, align, selected):
    """A field of the client area (border b) from x0 to x1, y 2 to 15."""
    ink = "." if selected else "#"
    if selected:
        p.rect(b + x0, b + 2, b + x1, b + 15, "h")
    w = 6 * len(text)
    x = {"left": x0, "centre": x0 + (x1 - x0 - w) // 2, "right": x1 - w}[align]
    p.text(b + x, b + 2, text, ink, (b + x0, b + 2, b + x1, b + 15))


def separator(p, b, gap, text):
    p.text(b + gap + 6 - 3, b + 2, text, "#", (b + gap, b + 2, b + gap + 12, b + 15))


# The time field: client 75 x 17 with the marker last (hour 3-15, gap
# 15-27, minute 27-39, marker 41-53, spin 56-75); 63 wide without a marker.
def time_picture(name, comment, hour, minute, mark, selected=None, three_d=False, marker_first=False,
                 h24=False, width=75, pressed=None):
    b = 2 if three_d else 1
    p = Picture(width + 2 * b, 17 + 2 * b)
    frame(p, three_d)
    if marker_first:  # marker 3-15, 2 pixels, hour 17-29, gap 29-41, minute 41-53
        places = {"marker": (3, 15), "hour": (17, 29), "minute": (41, 53)}
        gap = 29
    else:
        places = {"hour": (3, 15), "minute": (27, 39), "marker": (41, 53)}
        gap = 15
    field(p, b, *places["hour"], hour, "centre" if h24 else "right", selected == "hour")
    separator(p, b, gap, ":")
    field(p, b, *places["minute"], minute, "centre", selected == "minute")
    if mark:
        field(p, b, *places["marker"], mark, "left", selected == "marker")
    p.spin(b + width - 19, b, 17, pressed)
    p.write(name, comment)


time_picture("time_unfocused.pix", "09:05 AM, plain frame", "09", "05", "AM")
time_picture("time_3d.pix", "09:05 AM, sunken border", "09", "05", "AM", three_d=True)
time_picture("time_hour.pix", "hour selected", "09", "05", "AM", selected="hour")
time_picture("time_minute.pix", "minute selected", "09", "05", "AM", selected="minute")
time_picture("time_marker.pix", "marker selected", "09", "05", "AM", selected="marker")
time_picture("time_midnight.pix", "0:00 shown 12 AM", "12", "00", "AM")
time_picture("time_one_pm.pix", "13:07 without a leading zero", "1", "07", "PM")
time_picture("time_one_pm_zero.pix", "13:07 with a leading zero", "01", "07", "PM")
time_picture("time_marker_first.pix", "PM 01:07, marker first", "01", "07", "PM", marker_first=True)
time_picture("time_24.pix", "13:07, 24-hour clock, no marker, hour selected", "13", "07", None,
             selected="hour", h24=True, width=61)
time_picture("time_spin_up.pix", "up arrow held: focused, 10:05", "10", "05", "AM", selected="hour",
             pressed="up")
time_picture("time_spin_down.pix", "down arrow held: focused, 08:05", "08", "05", "AM", selected="hour",
             pressed="down")


# The date field: client 143 x 17 (day name 3-57, then 61-73, 85-97,
# 109-121 with the separator gaps 73-85 and 97-109, spin 124-143).
def date_picture(name, comment, order, selected=None):
    b = 1
    p = Picture(145, 19)
    frame(p, False)
    texts = {"month": "03", "day": "04", "year": "26"}
    field(p, b, 3, 57, "Wednesday", "left", selected == "dow")
    for (x0, x1), f in zip([(61, 73), (85, 97), (109, 121)], order):
        field(p, b, x0, x1, texts[f], "centre", selected == f)
    separator(p, b, 73, "/")
    separator(p, b, 97, "/")
    p.spin(b + 124, b, 17)
    p.write(name, comment)


MDY, DMY, YMD = ("month", "day", "year"), ("day", "month", "year"), ("year", "month", "day")
date_picture("date_mdy.pix", "Wednesday 03/04/26, unfocused", MDY)
date_picture("date_dmy.pix", "day-month-year", DMY)
date_picture("date_ymd.pix", "year-month-day", YMD)
date_picture("date_dow.pix", "day name selected", MDY, "dow")
date_picture("date_month.pix", "month selected", MDY, "month")
date_picture("date_day.pix", "day selected", MDY, "day")
date_picture("date_year.pix", "year selected", MDY, "year")
