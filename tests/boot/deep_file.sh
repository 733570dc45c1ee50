# The file that the test boot programs read from the image's UDF tree at boot, and what it
# holds. Sourced by make_boot_programs.sh, by boot_image.sh and by the tests that build trees.
# Thirteen folders deep, with umlauts, Greek and Cyrillic letters and a blank in the names;
# the whole path is longer than 260 characters.
BOOT_DEEP_FILE="sources/Ünterordner Äpfel/Ελληνικά-Κατάλογος/Кириллица-Папка/Größenprüfung-Ebene-4/πέμπτο-επίπεδο-φακέλων/шестой-уровень-папок/Siebte-Ebene-äöüß/όγδοο-επίπεδο-φακέλων/девятый-уровень-папок/Zehnte-Ebene-ÄÖÜ/ενδέκατο-επίπεδο/двенадцатый-уровень/Prüfdatei-Σύνοψη-Итог.txt"
BOOT_DEEP_CONTENT="UDF-Startprobe gelesen: Grüße aus der Tiefe, Ελληνικά, Кириллица."
