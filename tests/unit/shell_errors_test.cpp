// What the window says when the shell does not open a file: the reason for each of the
// shell's codes, and the error box of the help.
#include <gtest/gtest.h>

#include "exec/launchers.h"
#include "platform/shell_errors.h"

namespace {

// Codes 0 and 8 share one text, and 17 stands for a code without a text of its own, for which the
// reason gives the number. Each row passes a path ending in .html, which is where the type named
// for 27 and 31 comes from.
TEST(ShellErrors, EachCodeHasItsReason) {
  const struct {
    int code;
    const wchar_t* reason;
  } cases[] = {
      {0, L"Nicht genügend Arbeitsspeicher."},
      {2, L"Die Datei wurde nicht gefunden."},
      {3, L"Der Ordner wurde nicht gefunden."},
      {5, L"Der Zugriff wurde verweigert."},
      {8, L"Nicht genügend Arbeitsspeicher."},
      {11, L"Das eingetragene Programm ist kein gültiges Windows-Programm."},
      {26, L"Die Datei wird gerade von einem anderen Programm benutzt."},
      {27, L"Der Eintrag für .html-Dateien ist unvollständig."},
      {28, L"Das eingetragene Programm hat nicht rechtzeitig geantwortet."},
      {29, L"Die Übergabe an das eingetragene Programm ist fehlgeschlagen."},
      {30, L"Das eingetragene Programm ist beschäftigt."},
      {31, L"Für .html-Dateien ist kein Programm eingetragen."},
      {32, L"Eine benötigte Programmbibliothek (DLL) wurde nicht gefunden."},
      {17, L"Die Windows-Shell meldet den Fehler 17."},
  };
  // The code goes into the failure message because the loop runs on after a mismatch and the table
  // has no other name for a row.
  for (const auto& c : cases)
    EXPECT_EQ(platform::ShellErrorReason(c.code, L"C:\\Programm\\Hilfe.html"), c.reason) << c.code;
  // The type is the file's own extension; a dot in a folder's name is none.
  EXPECT_EQ(platform::ShellErrorReason(31, L"C:\\Liesmich.TXT"), L"Für .TXT-Dateien ist kein Programm eingetragen.");
  // The last dot of this path lies in v1.2, before the last backslash. Taking all that follows it
  // would make the type .2\Liesmich.
  EXPECT_EQ(platform::ShellErrorReason(31, L"C:\\v1.2\\Liesmich"),
            L"Für Dateien ohne Endung ist kein Programm eingetragen.");
}

// Path, reason and advice are joined into one text, the reason being word for word what the test
// above expects for the same code.
TEST(ShellErrors, TheHelpsErrorBoxNamesTheFileAndWhy) {
  EXPECT_EQ(exec::HelpNotOpenedMessage(L"C:\\zhfWinMediforge\\Hilfe.html", 31),
            L"Fehler: Die Hilfe C:\\zhfWinMediforge\\Hilfe.html lässt sich nicht öffnen. Für .html-Dateien ist kein "
            L"Programm eingetragen. Öffnen Sie die Datei in einem Webbrowser.");
  // An incomplete entry concerns the registered program and not the file, so the advice to use a
  // browser follows here too.
  EXPECT_EQ(exec::HelpNotOpenedMessage(L"C:\\zhfWinMediforge\\Hilfe.html", 27),
            L"Fehler: Die Hilfe C:\\zhfWinMediforge\\Hilfe.html lässt sich nicht öffnen. Der Eintrag für .html-Dateien "
            L"ist unvollständig. Öffnen Sie die Datei in einem Webbrowser.");
  EXPECT_EQ(exec::HelpNotOpenedMessage(L"C:\\zhfWinMediforge\\Hilfe.html", 2),
            L"Fehler: Die Hilfe C:\\zhfWinMediforge\\Hilfe.html lässt sich nicht öffnen. Die Datei wurde nicht "
            L"gefunden.")
      << "a browser would not find it either";
}

}  // namespace
