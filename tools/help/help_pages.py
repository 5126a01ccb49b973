#!/usr/bin/python3
"""Writes the help pages of the content kit: one text file per page in the
given folder, which the in-game help shows in byte order of the file names.
The names mix capitals and small letters ("C.txt" sorts before "a.txt"), so
the client's ordering is seen at work; "b.txt" is written last and stands for
the whole folder.

Usage: help_pages.py FOLDER
"""

import os
import sys

# (file name, page text), in the order the help shows them.
PAGES = [
    ("C.txt",
     "Controls\n"
     "\n"
     "Left-click the ground to walk there.\n"
     "TAB switches battle mode; left-click a creature to attack it.\n"
     "Right-click a window to close it; drag a window by its background to "
     "move it.\n"
     "Turn these pages with the arrows below or the mouse wheel.\n"),
    ("a.txt",
     "Chat\n"
     "\n"
     "ENTER opens the chat line; ENTER again sends it.\n"
     "The first character of a line picks who hears it:\n"
     "  !  everyone (global)\n"
     "  ~  your town\n"
     "  @ or ^  your guild\n"
     "  $  your party\n"
     "  #  those around you (the same as no prefix)\n"
     "The system window's Shout switch hides global and town lines, its "
     "Whisper switch whispers.\n"),
    ("b.txt",
     "Hot keys\n"
     "\n"
     "F1 help    F12 system    F5 character    F6 bag\n"
     "F7 spell book    F8 skills    F9 chat history    CTRL+M map\n"
     "F11 window transparency    CTRL+D graphics detail\n"
     "INSERT, DELETE, END: red, blue and green potion\n"
     "HOME safe mode    CTRL+P party    CTRL+Q quests\n"
     "The system window's \"Hot Keys\" button changes any of them.\n"),
]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, text in PAGES:
        with open(os.path.join(folder, name), "w", encoding="ascii", newline="\n") as page:
            page.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
