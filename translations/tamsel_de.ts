<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>tamsel::LaunchOptions</name>
    <message>
        <source>Try &apos;%1 --help&apos; for the options.</source>
        <translation>„%1 --help“ zeigt die Optionen.</translation>
    </message>
    <message>
        <source>Tamsel, a to-do list: tasks in a table with eleven views, a week view, search and sorting, cloud copies, contacts, schedules by SMS, a notes pad and a whiteboard. tamsel-cli(1) works on the same task list from the command line. Home page: %1</source>
        <translation>Tamsel, eine Aufgabenliste: Aufgaben in einer Tabelle mit elf Ansichten, eine Wochenansicht, Suche und Sortierung, Cloud-Kopien, Kontakte, Zeitpläne per SMS, ein Notizblock und ein Whiteboard. tamsel-cli(1) bearbeitet dieselbe Aufgabenliste auf der Befehlszeile. Webseite: %1</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Open the task list file PATH instead of tamsellist.txt in the documents folder.</source>
        <translation>Die Aufgabenlistendatei PATH statt tamsellist.txt im Dokumentenordner öffnen.</translation>
    </message>
    <message>
        <source>Usage: %1 [options]</source>
        <translation>Aufruf: %1 [Optionen]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>--file needs a path</source>
        <translation>--file braucht einen Pfad</translation>
    </message>
    <message>
        <source>Files:
  ~/Documents/tamsellist.txt              The task list (in the folder of &apos;xdg-user-dir DOCUMENTS&apos;)
  ~/Documents/tamselnotes.txt             The notes
  $XDG_CONFIG_HOME/tamsel/settings.json   The settings (&apos;tamsel-cli config list --all&apos; lists them)
  $XDG_DATA_HOME/tamsel/                  Contacts, the local cloud database and the whiteboard

Environment:
  TAMSEL_TRACE      When 1, trace output goes to standard output; when timing, only the
                    start-up timing lines (the first paint of the list)
  TAMSEL_CALDAV_PASSWORD
                    The CalDAV password, where no keyring keeps it
  XDG_CONFIG_HOME   Where the settings folder is (default ~/.config)
  XDG_DATA_HOME     Where the data folder is (default ~/.local/share)
  HOME              The home folder, the base of the defaults above
</source>
        <translation>Dateien:
  ~/Documents/tamsellist.txt              Die Aufgabenliste (im Ordner von „xdg-user-dir DOCUMENTS“)
  ~/Documents/tamselnotes.txt             Die Notizen
  $XDG_CONFIG_HOME/tamsel/settings.json   Die Einstellungen („tamsel-cli config list --all“ listet sie auf)
  $XDG_DATA_HOME/tamsel/                  Kontakte, die lokale Cloud-Datenbank und das Whiteboard

Umgebung:
  TAMSEL_TRACE      Bei 1 geht die Ablaufprotokollierung in die Standardausgabe; bei timing nur
                    die Zeitangaben des Starts (das erste Zeichnen der Liste)
  TAMSEL_CALDAV_PASSWORD
                    Das CalDAV-Passwort, wo kein Schlüsselbund es aufbewahrt
  XDG_CONFIG_HOME   Wo der Einstellungsordner liegt (Vorgabe ~/.config)
  XDG_DATA_HOME     Wo der Datenordner liegt (Vorgabe ~/.local/share)
  HOME              Der persönliche Ordner, die Grundlage der Vorgaben oben
</translation>
    </message>
    <message>
        <source>Open the New Task form as the window starts.</source>
        <translation>Beim Start des Fensters das Formular „Neue Aufgabe“ öffnen.</translation>
    </message>
</context>
<context>
    <name>tamsel::core</name>
    <message>
        <source>Start Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Aufgabe</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Kunde</translation>
    </message>
    <message>
        <source>Team Member</source>
        <translation>Teammitglied</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Due Date</source>
        <translation>Fällig am</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Clone</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Abschließen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Verbergen</translation>
    </message>
    <message>
        <source>Unhide</source>
        <translation>Wieder zeigen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Pull from Cloud</source>
        <translation>Aus der Cloud holen</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>the task list was changed by another program and could not be read again</source>
        <translation>die Aufgabenliste wurde von einem anderen Programm geändert und konnte nicht erneut gelesen werden</translation>
    </message>
    <message>
        <source>the task list could not be locked</source>
        <translation>die Aufgabenliste konnte nicht gesperrt werden</translation>
    </message>
    <message>
        <source>----iCloud:Cannot Login (Unknown)----</source>
        <translation>----iCloud: Anmeldung nicht möglich (unbekannt)----</translation>
    </message>
    <message>
        <source>----iCloud:Cannot Login (Restricted)----</source>
        <translation>----iCloud: Anmeldung nicht möglich (eingeschränkt)----</translation>
    </message>
    <message>
        <source>----iCloud:User is NOT Logged In----</source>
        <translation>----iCloud: Nicht angemeldet----</translation>
    </message>
    <message>
        <source>----iCloud:Pull cancelled, nothing changed----</source>
        <translation>----iCloud: Holen abgebrochen, nichts geändert----</translation>
    </message>
    <message>
        <source>----iCloud:Update Complete!----</source>
        <translation>----iCloud: Aktualisierung abgeschlossen!----</translation>
    </message>
    <message>
        <source>UnAssigned</source>
        <translation>Nicht zugewiesen</translation>
    </message>
    <message>
        <source>----iCloud:Push cancelled, %1 of %2 task(s) saved, %3 not saved----</source>
        <translation>----iCloud: Senden abgebrochen, %1 von %2 Aufgabe(n) gespeichert, %3 nicht gespeichert----</translation>
    </message>
    <message>
        <source>----iCloud:Push stopped (%1), %2 of %3 task(s) not saved----</source>
        <translation>----iCloud: Senden angehalten (%1), %2 von %3 Aufgabe(n) nicht gespeichert----</translation>
    </message>
    <message>
        <source>Preview, not sent</source>
        <translation>Vorschau, nicht gesendet</translation>
    </message>
    <message>
        <source>Not sent: %1</source>
        <translation>Nicht gesendet: %1</translation>
    </message>
    <message>
        <source>Waiting for the gateway</source>
        <translation>Warten auf das Gateway</translation>
    </message>
    <message>
        <source>Accepted (%1)</source>
        <translation>Angenommen (%1)</translation>
    </message>
    <message>
        <source>Refused (%1)</source>
        <translation>Abgelehnt (%1)</translation>
    </message>
    <message>
        <source>Failed (%1)</source>
        <translation>Fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>no answer: %1</source>
        <translation>keine Antwort: %1</translation>
    </message>
    <message>
        <source>HTTP %1</source>
        <translation>HTTP %1</translation>
    </message>
    <message>
        <source>HTTP %1, error %2</source>
        <translation>HTTP %1, Fehler %2</translation>
    </message>
    <message>
        <source>HTTP %1, error %2: %3</source>
        <translation>HTTP %1, Fehler %2: %3</translation>
    </message>
    <message>
        <source>HTTP %1, %2</source>
        <translation>HTTP %1, %2</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>“%1” and “%2” start on different days: tasks are kept in start-date order, so only tasks that start on the same day can be reordered</source>
        <translation>„%1“ und „%2“ beginnen an verschiedenen Tagen: Aufgaben bleiben nach Startdatum geordnet, daher lassen sich nur Aufgaben desselben Tages umordnen</translation>
    </message>
    <message>
        <source>“%1” is already in the list</source>
        <translation>„%1“ ist schon in der Liste</translation>
    </message>
    <message>
        <source>“%1” was deleted since</source>
        <translation>„%1“ wurde inzwischen gelöscht</translation>
    </message>
    <message>
        <source>“%1” was kept only in part and cannot be made again</source>
        <translation>„%1“ wurde nur zum Teil aufbewahrt und kann nicht wiederhergestellt werden</translation>
    </message>
    <message>
        <source>“%1” is no longer next to the task it was moved past</source>
        <translation>„%1“ steht nicht mehr neben der Aufgabe, an der es vorbeigeschoben wurde</translation>
    </message>
    <message>
        <source>“%1” is no longer next to “%2”</source>
        <translation>„%1“ steht nicht mehr neben „%2“</translation>
    </message>
    <message>
        <source>“%1” has changed since</source>
        <translation>„%1“ wurde inzwischen geändert</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>der Ordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>The task list %1 could not be read: %2</source>
        <translation>Die Aufgabenliste %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The task list %1 could not be read and was not replaced</source>
        <translation>Die Aufgabenliste %1 konnte nicht gelesen werden und wurde nicht ersetzt</translation>
    </message>
    <message>
        <source>line 1: the file is empty; a CSV file of tasks starts with a header row</source>
        <translation>Zeile 1: Die Datei ist leer; eine CSV-Datei mit Aufgaben beginnt mit einer Kopfzeile</translation>
    </message>
    <message>
        <source>line 1: the column &quot;%1&quot; appears twice</source>
        <translation>Zeile 1: Die Spalte „%1“ kommt zweimal vor</translation>
    </message>
    <message>
        <source>line %1: not UTF-8 text</source>
        <translation>Zeile %1: kein UTF-8-Text</translation>
    </message>
    <message>
        <source>cannot read %1: no such file</source>
        <translation>%1 kann nicht gelesen werden: Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file</source>
        <translation>%1 kann nicht gelesen werden: keine reguläre Datei</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>line 1: not a JSON array of tasks</source>
        <translation>Zeile 1: kein JSON-Array von Aufgaben</translation>
    </message>
    <message>
        <source>record %1: not an object</source>
        <translation>Datensatz %1: kein Objekt</translation>
    </message>
    <message>
        <source>line %1: a NUL byte; this is not a todo.txt file</source>
        <translation>Zeile %1: ein NUL-Byte; dies ist keine todo.txt-Datei</translation>
    </message>
    <message>
        <source>messaging is switched off</source>
        <translation>der SMS-Versand ist ausgeschaltet</translation>
    </message>
    <message>
        <source>the account SID</source>
        <translation>die Konto-SID</translation>
    </message>
    <message>
        <source>the auth token</source>
        <translation>das Authentifizierungstoken</translation>
    </message>
    <message>
        <source>the sending number</source>
        <translation>die Absendernummer</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>the account is incomplete: %1 is missing</source>
        <translation>das Konto ist unvollständig: %1 fehlt</translation>
    </message>
    <message>
        <source>the account is incomplete: %1 are missing</source>
        <translation>das Konto ist unvollständig: %1 fehlen</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ColorWell</name>
    <message>
        <source>Stroke colour</source>
        <translation>Strichfarbe</translation>
    </message>
    <message>
        <source>Colours</source>
        <translation>Farben</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ContactMgmtScreen</name>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>The client list could not be opened: %1.

The file %2 has been left as it is. Nothing is loaded here and nothing can be added; close this window and open it again to try again.</source>
        <translation>Die Kundenliste konnte nicht geöffnet werden: %1.

Die Datei %2 wurde nicht verändert. Hier ist nichts geladen, und es kann nichts hinzugefügt werden; schließen Sie dieses Fenster und öffnen Sie es erneut, um es noch einmal zu versuchen.</translation>
    </message>
    <message>
        <source>The team member list could not be opened: %1.

The file %2 has been left as it is. Nothing is loaded here and nothing can be added; close this window and open it again to try again.</source>
        <translation>Die Liste der Teammitglieder konnte nicht geöffnet werden: %1.

Die Datei %2 wurde nicht verändert. Hier ist nichts geladen, und es kann nichts hinzugefügt werden; schließen Sie dieses Fenster und öffnen Sie es erneut, um es noch einmal zu versuchen.</translation>
    </message>
    <message>
        <source>No clients yet. Press Add to create one.</source>
        <translation>Noch keine Kunden. Klicken Sie auf „Hinzufügen“, um einen anzulegen.</translation>
    </message>
    <message>
        <source>No team members yet. Press Add to create one.</source>
        <translation>Noch keine Teammitglieder. Klicken Sie auf „Hinzufügen“, um eines anzulegen.</translation>
    </message>
    <message>
        <source>The client list is not open, so nothing can be added.</source>
        <translation>Die Kundenliste ist nicht geöffnet, daher kann nichts hinzugefügt werden.</translation>
    </message>
    <message>
        <source>The team member list is not open, so nothing can be added.</source>
        <translation>Die Liste der Teammitglieder ist nicht geöffnet, daher kann nichts hinzugefügt werden.</translation>
    </message>
    <message>
        <source>The client list could not be opened%1.
Nothing can be added until it opens: close this window and open it again to retry.</source>
        <extracomment>%1 is &quot;: &quot; followed by the reason, or nothing when no reason is known.</extracomment>
        <translation>Die Kundenliste konnte nicht geöffnet werden%1.
Bis sie sich öffnen lässt, kann nichts hinzugefügt werden: Schließen Sie dieses Fenster und öffnen Sie es erneut, um es noch einmal zu versuchen.</translation>
    </message>
    <message>
        <source>The team member list could not be opened%1.
Nothing can be added until it opens: close this window and open it again to retry.</source>
        <extracomment>%1 is &quot;: &quot; followed by the reason, or nothing when no reason is known.</extracomment>
        <translation>Die Liste der Teammitglieder konnte nicht geöffnet werden%1.
Bis sie sich öffnen lässt, kann nichts hinzugefügt werden: Schließen Sie dieses Fenster und öffnen Sie es erneut, um es noch einmal zu versuchen.</translation>
    </message>
    <message>
        <source>The changes to the clients could not be saved: %1.

They are kept in this window; open it and close it again to retry.</source>
        <translation>Die Änderungen an den Kunden konnten nicht gespeichert werden: %1.

Sie bleiben in diesem Fenster erhalten; öffnen und schließen Sie es erneut, um es noch einmal zu versuchen.</translation>
    </message>
    <message>
        <source>The changes to the team members could not be saved: %1.

They are kept in this window; open it and close it again to retry.</source>
        <translation>Die Änderungen an den Teammitgliedern konnten nicht gespeichert werden: %1.

Sie bleiben in diesem Fenster erhalten; öffnen und schließen Sie es erneut, um es noch einmal zu versuchen.</translation>
    </message>
    <message>
        <source>The changes to the clients could not be saved: %1.

Close the window anyway? What was typed here is lost when Tamsel quits, unless it can be saved before: opening and closing the window tries again.</source>
        <translation>Die Änderungen an den Kunden konnten nicht gespeichert werden: %1.

Das Fenster trotzdem schließen? Was hier eingegeben wurde, geht beim Beenden von Tamsel verloren, sofern es nicht vorher gespeichert werden kann: Öffnen und erneutes Schließen des Fensters versucht es noch einmal.</translation>
    </message>
    <message>
        <source>The changes to the team members could not be saved: %1.

Close the window anyway? What was typed here is lost when Tamsel quits, unless it can be saved before: opening and closing the window tries again.</source>
        <translation>Die Änderungen an den Teammitgliedern konnten nicht gespeichert werden: %1.

Das Fenster trotzdem schließen? Was hier eingegeben wurde, geht beim Beenden von Tamsel verloren, sofern es nicht vorher gespeichert werden kann: Öffnen und erneutes Schließen des Fensters versucht es noch einmal.</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ContactTableModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Phone No.</source>
        <translation>Telefonnr.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::CoreText</name>
    <message>
        <source>%1 “%2”</source>
        <translation>%1 „%2“</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ImageShareMenu</name>
    <message>
        <source>Copy Image</source>
        <translation>Bild kopieren</translation>
    </message>
    <message>
        <source>Save Image…</source>
        <translation>Bild speichern …</translation>
    </message>
    <message>
        <source>E-mail…</source>
        <translation>Per E-Mail senden …</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>PNG image (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>The image could not be saved: %1</source>
        <translation>Das Bild konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>No e-mail program could be started.</source>
        <translation>Es konnte kein E-Mail-Programm gestartet werden.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::MessageBoxAlerts</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::SchedulePrint</name>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Kunde</translation>
    </message>
    <message>
        <source>Team Member</source>
        <translation>Teammitglied</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Aufgabe</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>No tasks in this range.</source>
        <translation>Keine Aufgaben in diesem Zeitraum.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ShareMenu</name>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>No e-mail program is set up on this computer.

Choose one in your desktop&apos;s settings for default applications, or use Copy and paste the task into a message.</source>
        <translation>Auf diesem Rechner ist kein E-Mail-Programm eingerichtet.

Wählen Sie eines in den Einstellungen Ihrer Arbeitsumgebung für Standardanwendungen, oder verwenden Sie „Kopieren“ und fügen Sie die Aufgabe in eine Nachricht ein.</translation>
    </message>
    <message>
        <source>Save to File...</source>
        <translation>In Datei speichern …</translation>
    </message>
    <message>
        <source>Save Task</source>
        <translation>Aufgabe speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The file could not be saved: %1</source>
        <translation>Die Datei konnte nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::TaskColorWell</name>
    <message>
        <source>The task&apos;s row colour: click to choose</source>
        <translation>Die Zeilenfarbe der Aufgabe: zum Auswählen klicken</translation>
    </message>
    <message>
        <source>Task Colour</source>
        <translation>Aufgabenfarbe</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::TaskForm</name>
    <message>
        <source>Repeat</source>
        <translation>Wiederholung</translation>
    </message>
    <message>
        <source>Choose how the task repeats, or type an RRULE such as FREQ=WEEKLY;BYDAY=MO,TH;COUNT=6 or weekly:mon,thu</source>
        <translation>Wählen Sie, wie sich die Aufgabe wiederholt, oder geben Sie eine RRULE ein, etwa FREQ=WEEKLY;BYDAY=MO,TH;COUNT=6 oder weekly:mon,thu</translation>
    </message>
    <message>
        <source>Does not repeat</source>
        <translation>Keine Wiederholung</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Every weekday</source>
        <translation>Jeden Werktag</translation>
    </message>
    <message>
        <source>Every 2 weeks</source>
        <translation>Alle 2 Wochen</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Yearly</source>
        <translation>Jährlich</translation>
    </message>
    <message>
        <source>Repeat summary</source>
        <translation>Zusammenfassung der Wiederholung</translation>
    </message>
    <message>
        <source>&amp;Repeat:</source>
        <translation>&amp;Wiederholung:</translation>
    </message>
    <message>
        <source>Not a repeat rule</source>
        <translation>Keine Wiederholungsregel</translation>
    </message>
    <message>
        <source>The task does not repeat so: %1.</source>
        <translation>So kann sich die Aufgabe nicht wiederholen: %1.</translation>
    </message>
    <message>
        <source>ddd, MMM d, yyyy</source>
        <extracomment>The date fields&apos; display format (QDateTime format letters); the names of days and months follow the system locale.</extracomment>
        <translation>ddd, d. MMM yyyy</translation>
    </message>
    <message>
        <source>Task name</source>
        <translation>Aufgabenname</translation>
    </message>
    <message>
        <source>What needs doing?</source>
        <translation>Was ist zu tun?</translation>
    </message>
    <message>
        <source>Start date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Due date</source>
        <translation>Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Choose a status or type one</source>
        <translation>Wählen Sie einen Status oder geben Sie einen ein</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Choose a priority or type one</source>
        <translation>Wählen Sie eine Priorität oder geben Sie eine ein</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Kunde</translation>
    </message>
    <message>
        <source>Choose a client or type a name</source>
        <translation>Wählen Sie einen Kunden oder geben Sie einen Namen ein</translation>
    </message>
    <message>
        <source>Team member</source>
        <translation>Teammitglied</translation>
    </message>
    <message>
        <source>Choose a team member or type a name</source>
        <translation>Wählen Sie ein Teammitglied oder geben Sie einen Namen ein</translation>
    </message>
    <message>
        <source>Task colour</source>
        <translation>Aufgabenfarbe</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Notes, steps, addresses...</source>
        <translation>Notizen, Schritte, Adressen …</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>&amp;Task:</source>
        <translation>&amp;Aufgabe:</translation>
    </message>
    <message>
        <source>&amp;Start date:</source>
        <translation>&amp;Startdatum:</translation>
    </message>
    <message>
        <source>D&amp;ue date:</source>
        <translation>&amp;Fällig am:</translation>
    </message>
    <message>
        <source>Start t&amp;ime:</source>
        <translation>Start&amp;zeit:</translation>
    </message>
    <message>
        <source>E&amp;nd time:</source>
        <translation>&amp;Endzeit:</translation>
    </message>
    <message>
        <source>St&amp;atus:</source>
        <translation>S&amp;tatus:</translation>
    </message>
    <message>
        <source>&amp;Priority:</source>
        <translation>&amp;Priorität:</translation>
    </message>
    <message>
        <source>&amp;Client:</source>
        <translation>&amp;Kunde:</translation>
    </message>
    <message>
        <source>Tea&amp;m member:</source>
        <translation>Team&amp;mitglied:</translation>
    </message>
    <message>
        <source>C&amp;olour:</source>
        <translation>Fa&amp;rbe:</translation>
    </message>
    <message>
        <source>&amp;Description:</source>
        <translation>&amp;Beschreibung:</translation>
    </message>
    <message>
        <source>Select a Start Date prior to Due Date</source>
        <translation>Wählen Sie ein Startdatum vor dem Fälligkeitsdatum</translation>
    </message>
    <message>
        <source>Select a Due Date after Start Date</source>
        <translation>Wählen Sie ein Fälligkeitsdatum nach dem Startdatum</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::TaskTableModel</name>
    <message>
        <source>%1 (repeats)</source>
        <translation>%1 (wiederholt sich)</translation>
    </message>
    <message>
        <source>Sort by %1</source>
        <translation>Nach „%1“ sortieren</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::TaskTray</name>
    <message>
        <source>&amp;Quick Add...</source>
        <translation>&amp;Schnelleingabe …</translation>
    </message>
    <message>
        <source>No more tasks today</source>
        <translation>Heute keine Aufgaben mehr</translation>
    </message>
    <message>
        <source>&amp;Show Tamsel</source>
        <translation>Tamsel &amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewController</name>
    <message>
        <source>Delete only this occurrence of the series?</source>
        <translation>Nur diesen Termin der Serie löschen?</translation>
    </message>
    <message>
        <source>“%1” repeats: %2. Yes deletes this occurrence and moves the series on to the next one; No deletes the whole series.</source>
        <translation>„%1“ wiederholt sich: %2. Ja löscht diesen Termin und rückt die Serie zum nächsten vor; Nein löscht die ganze Serie.</translation>
    </message>
    <message>
        <source>S&amp;ync with CalDAV Server</source>
        <translation>Mit dem CalDAV-Server s&amp;ynchronisieren</translation>
    </message>
    <message>
        <source>Bring in what other clients changed on the CalDAV server and send what changed here</source>
        <translation>Holt, was andere Programme auf dem CalDAV-Server geändert haben, und sendet, was hier geändert wurde</translation>
    </message>
    <message>
        <source>&amp;Cloud</source>
        <translation>&amp;Cloud</translation>
    </message>
    <message>
        <source>Pushing to the CalDAV server...</source>
        <translation>Wird an den CalDAV-Server gesendet …</translation>
    </message>
    <message>
        <source>Pushed to the CalDAV server</source>
        <translation>An den CalDAV-Server gesendet</translation>
    </message>
    <message>
        <source>Pulling from the CalDAV server...</source>
        <translation>Wird vom CalDAV-Server geholt …</translation>
    </message>
    <message>
        <source>Pulled from the CalDAV server</source>
        <translation>Vom CalDAV-Server geholt</translation>
    </message>
    <message>
        <source>the CloudKit database</source>
        <translation>der CloudKit-Datenbank</translation>
    </message>
    <message>
        <source>the local cloud copy</source>
        <translation>der lokalen Cloud-Kopie</translation>
    </message>
    <message>
        <source>Sync works with a CalDAV server</source>
        <translation>Synchronisieren geht mit einem CalDAV-Server</translation>
    </message>
    <message>
        <source>The tasks are kept in %1. Push to save every task there, or pull to bring them back; choose a CalDAV server in Cloud Settings to sync with other clients.</source>
        <translation>Die Aufgaben liegen in %1. Senden Sie, um jede Aufgabe dort zu sichern, oder holen Sie sie zurück; wählen Sie in den Cloud-Einstellungen einen CalDAV-Server, um mit anderen Programmen zu synchronisieren.</translation>
    </message>
    <message>
        <source>Syncing with the CalDAV server...</source>
        <translation>Wird mit dem CalDAV-Server synchronisiert …</translation>
    </message>
    <message>
        <source>Synced with the CalDAV server</source>
        <translation>Mit dem CalDAV-Server synchronisiert</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>No task of the list was changed.</source>
        <translation>Keine Aufgabe der Liste wurde geändert.</translation>
    </message>
    <message>
        <source>The CalDAV server was not fully synced</source>
        <translation>Der CalDAV-Server wurde nicht vollständig synchronisiert</translation>
    </message>
    <message>
        <source>Tasks in conflict were left as they are, here and on the server: change them here to what they should say, then sync again.</source>
        <translation>Aufgaben im Konflikt blieben, wie sie sind, hier und auf dem Server: Ändern Sie sie hier so, wie sie lauten sollen, und synchronisieren Sie dann erneut.</translation>
    </message>
    <message>
        <source>Task files (*.ics *.csv *.json *.txt)</source>
        <translation>Aufgabendateien (*.ics *.csv *.json *.txt)</translation>
    </message>
    <message>
        <source>Imported 1 task: %1 added, %2 updated</source>
        <translation>1 Aufgabe importiert: %1 hinzugefügt, %2 aktualisiert</translation>
    </message>
    <message>
        <source>Imported %1 tasks: %2 added, %3 updated</source>
        <translation>%1 Aufgaben importiert: %2 hinzugefügt, %3 aktualisiert</translation>
    </message>
    <message>
        <source>%1, %2 unchanged</source>
        <translation>%1, %2 unverändert</translation>
    </message>
    <message>
        <source>Choose a file whose name ends in .ics, .csv, .json or .txt: the ending tells which format it is in.</source>
        <translation>Wählen Sie eine Datei, deren Name auf .ics, .csv, .json oder .txt endet: Die Endung gibt an, in welchem Format sie vorliegt.</translation>
    </message>
    <message>
        <source>Import Tasks</source>
        <translation>Aufgaben importieren</translation>
    </message>
    <message>
        <source>Nothing was imported from %1: %2</source>
        <translation>Aus %1 wurde nichts importiert: %2</translation>
    </message>
    <message>
        <source>Export Tasks</source>
        <translation>Aufgaben exportieren</translation>
    </message>
    <message>
        <source>Export Current View</source>
        <translation>Aktuelle Ansicht exportieren</translation>
    </message>
    <message>
        <source>The tasks could not be saved to %1: %2</source>
        <translation>Die Aufgaben konnten nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Exported 1 task to %1</source>
        <translation>1 Aufgabe nach %1 exportiert</translation>
    </message>
    <message>
        <source>Exported %1 tasks to %2</source>
        <translation>%1 Aufgaben nach %2 exportiert</translation>
    </message>
    <message>
        <source>All Tasks</source>
        <translation>Alle Aufgaben</translation>
    </message>
    <message>
        <source>Open Tasks</source>
        <translation>Offene Aufgaben</translation>
    </message>
    <message>
        <source>Closed Tasks</source>
        <translation>Abgeschlossene Aufgaben</translation>
    </message>
    <message>
        <source>Hidden Tasks</source>
        <translation>Verborgene Aufgaben</translation>
    </message>
    <message>
        <source>Hidden Open Tasks</source>
        <translation>Verborgene offene Aufgaben</translation>
    </message>
    <message>
        <source>Hidden Closed Tasks</source>
        <translation>Verborgene abgeschlossene Aufgaben</translation>
    </message>
    <message>
        <source>Global-All</source>
        <translation>Global – alle</translation>
    </message>
    <message>
        <source>Open, with Hidden</source>
        <translation>Offene, mit verborgenen</translation>
    </message>
    <message>
        <source>Closed, with Hidden</source>
        <translation>Abgeschlossene, mit verborgenen</translation>
    </message>
    <message>
        <source>Due Today</source>
        <translation>Heute fällig</translation>
    </message>
    <message>
        <source>&amp;New Task...</source>
        <translation>&amp;Neue Aufgabe …</translation>
    </message>
    <message>
        <source>Add a new task</source>
        <translation>Eine neue Aufgabe hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit Task...</source>
        <translation>Aufgabe &amp;bearbeiten …</translation>
    </message>
    <message>
        <source>Edit the selected task</source>
        <translation>Die ausgewählte Aufgabe bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Share Task...</source>
        <translation>Aufgabe &amp;teilen …</translation>
    </message>
    <message>
        <source>Share the selected task</source>
        <translation>Die ausgewählte Aufgabe teilen</translation>
    </message>
    <message>
        <source>Clo&amp;ne Task</source>
        <translation>Aufgabe &amp;duplizieren</translation>
    </message>
    <message>
        <source>Add a copy of the selected task</source>
        <translation>Eine Kopie der ausgewählten Aufgabe hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Close Task</source>
        <translation>Aufgabe &amp;abschließen</translation>
    </message>
    <message>
        <source>Mark the selected task closed</source>
        <translation>Die ausgewählte Aufgabe als abgeschlossen markieren</translation>
    </message>
    <message>
        <source>&amp;Hide or Show Task</source>
        <translation>Aufgabe &amp;verbergen oder zeigen</translation>
    </message>
    <message>
        <source>Hide the selected task, or show it again</source>
        <translation>Die ausgewählte Aufgabe verbergen oder wieder zeigen</translation>
    </message>
    <message>
        <source>&amp;Delete Task...</source>
        <translation>Aufgabe &amp;löschen …</translation>
    </message>
    <message>
        <source>Delete the selected task</source>
        <translation>Die ausgewählte Aufgabe löschen</translation>
    </message>
    <message>
        <source>Move U&amp;p</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move the selected task one place up</source>
        <translation>Die ausgewählte Aufgabe eine Stelle nach oben verschieben</translation>
    </message>
    <message>
        <source>Move Do&amp;wn</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Move the selected task one place down</source>
        <translation>Die ausgewählte Aufgabe eine Stelle nach unten verschieben</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Suchen …</translation>
    </message>
    <message>
        <source>Search the tasks</source>
        <translation>Die Aufgaben durchsuchen</translation>
    </message>
    <message>
        <source>&amp;Push to Cloud</source>
        <translation>In die Cloud &amp;senden</translation>
    </message>
    <message>
        <source>Save every task to the cloud</source>
        <translation>Alle Aufgaben in der Cloud speichern</translation>
    </message>
    <message>
        <source>P&amp;ull from Cloud...</source>
        <translation>Aus der Cloud &amp;holen …</translation>
    </message>
    <message>
        <source>Bring the tasks saved in the cloud into this list</source>
        <translation>Die in der Cloud gespeicherten Aufgaben in diese Liste holen</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>&amp;Importieren …</translation>
    </message>
    <message>
        <source>Add and update tasks from an iCalendar, CSV, JSON or todo.txt file</source>
        <translation>Aufgaben aus einer iCalendar-, CSV-, JSON- oder todo.txt-Datei hinzufügen und aktualisieren</translation>
    </message>
    <message>
        <source>E&amp;xport...</source>
        <translation>E&amp;xportieren …</translation>
    </message>
    <message>
        <source>Save every task as iCalendar, CSV, JSON or todo.txt</source>
        <translation>Alle Aufgaben als iCalendar, CSV, JSON oder todo.txt speichern</translation>
    </message>
    <message>
        <source>Export Current &amp;View...</source>
        <translation>Aktuelle &amp;Ansicht exportieren …</translation>
    </message>
    <message>
        <source>Save the tasks of the current view as iCalendar, CSV, JSON or todo.txt</source>
        <translation>Die Aufgaben der aktuellen Ansicht als iCalendar, CSV, JSON oder todo.txt speichern</translation>
    </message>
    <message>
        <source>Tamsel on the &amp;Web</source>
        <translation>Tamsel im &amp;Web</translation>
    </message>
    <message>
        <source>Open the Tamsel web page</source>
        <translation>Die Webseite von Tamsel öffnen</translation>
    </message>
    <message>
        <source>Push</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Pull</source>
        <translation>Holen</translation>
    </message>
    <message>
        <source>Push to cloud</source>
        <translation>In die Cloud senden</translation>
    </message>
    <message>
        <source>Pull from cloud</source>
        <translation>Aus der Cloud holen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit Tamsel</source>
        <translation>Tamsel beenden</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Messaging Settings...</source>
        <translation>&amp;Nachrichteneinstellungen …</translation>
    </message>
    <message>
        <source>The SMS account, sender and texts</source>
        <translation>SMS-Konto, Absender und Texte</translation>
    </message>
    <message>
        <source>C&amp;loud Settings...</source>
        <translation>&amp;Cloud-Einstellungen …</translation>
    </message>
    <message>
        <source>Where the cloud copy of the tasks is kept</source>
        <translation>Wo die Cloud-Kopie der Aufgaben liegt</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Appearance</source>
        <translation>&amp;Erscheinungsbild</translation>
    </message>
    <message>
        <source>&amp;Light</source>
        <translation>&amp;Hell</translation>
    </message>
    <message>
        <source>&amp;Dark</source>
        <translation>&amp;Dunkel</translation>
    </message>
    <message>
        <source>&amp;Follow System</source>
        <translation>&amp;System folgen</translation>
    </message>
    <message>
        <source>&amp;Clients</source>
        <translation>&amp;Kunden</translation>
    </message>
    <message>
        <source>&amp;Team Members</source>
        <translation>&amp;Teammitglieder</translation>
    </message>
    <message>
        <source>&amp;Send Schedule...</source>
        <translation>Zeitplan &amp;senden …</translation>
    </message>
    <message>
        <source>&amp;Notes</source>
        <translation>&amp;Notizen</translation>
    </message>
    <message>
        <source>&amp;Whiteboard</source>
        <translation>&amp;Whiteboard</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Minimize</source>
        <translation>&amp;Minimieren</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Tamsel</source>
        <translation>&amp;Über Tamsel</translation>
    </message>
    <message>
        <source>About Tamsel</source>
        <translation>Über Tamsel</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Tamsel&lt;/h3&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Your tasks, clients and schedules in one place.&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%2&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Tamsel&lt;/h3&gt;&lt;p&gt;Version %1&lt;/p&gt;&lt;p&gt;Ihre Aufgaben, Kunden und Zeitpläne an einem Ort.&lt;/p&gt;&lt;p&gt;&lt;a href=&quot;%2&quot;&gt;%2&lt;/a&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>The task will be deleted locally as well as from the Cloud if present. Are you sure you want to delete ?</source>
        <translation>Die Aufgabe wird lokal und, falls vorhanden, auch in der Cloud gelöscht. Möchten Sie sie wirklich löschen?</translation>
    </message>
    <message>
        <source>Do you want to update from the Cloud?</source>
        <translation>Möchten Sie aus der Cloud aktualisieren?</translation>
    </message>
    <message>
        <source>Your eventual changes on existing tasks will be overwritten. For security reasons, the extra tasks you may have saved locally vs what is saved in the Cloud will not be deleted. Please delete these manually as needed.</source>
        <translation>Ihre etwaigen Änderungen an vorhandenen Aufgaben werden überschrieben. Aus Sicherheitsgründen werden Aufgaben, die Sie nur lokal und nicht in der Cloud gespeichert haben, nicht gelöscht. Bitte löschen Sie diese bei Bedarf von Hand.</translation>
    </message>
    <message>
        <source>ToDo: %1</source>
        <translation>Aufgabe: %1</translation>
    </message>
    <message>
        <source>Task already closed</source>
        <translation>Aufgabe bereits abgeschlossen</translation>
    </message>
    <message>
        <source>This task cannot be moved there: %1.</source>
        <translation>Diese Aufgabe kann nicht dorthin verschoben werden: %1.</translation>
    </message>
    <message>
        <source>Change to Global-All View to order Tasks.</source>
        <translation>Wechseln Sie zur Ansicht „Global – alle“, um Aufgaben zu ordnen.</translation>
    </message>
    <message>
        <source>Change to the Global-All View to order Tasks.</source>
        <translation>Wechseln Sie zur Ansicht „Global – alle“, um die Aufgaben zu ordnen.</translation>
    </message>
    <message>
        <source>Select a Task.</source>
        <translation>Wählen Sie eine Aufgabe aus.</translation>
    </message>
    <message>
        <source>Pushing to the cloud...</source>
        <translation>Wird in die Cloud gesendet …</translation>
    </message>
    <message>
        <source>Push cancelled</source>
        <translation>Senden abgebrochen</translation>
    </message>
    <message numerus="yes">
        <source>%n task(s) were not saved to the cloud; every task that was sent is saved whole. Push again to send the rest.</source>
        <translation>
            <numerusform>%n Aufgabe wurde nicht in der Cloud gespeichert; jede gesendete Aufgabe ist vollständig gespeichert. Senden Sie erneut, um den Rest zu übertragen.</numerusform>
            <numerusform>%n Aufgaben wurden nicht in der Cloud gespeichert; jede gesendete Aufgabe ist vollständig gespeichert. Senden Sie erneut, um den Rest zu übertragen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Sync to iCloud succesfully!</source>
        <translation>Erfolgreich mit iCloud abgeglichen!</translation>
    </message>
    <message>
        <source>Error sync to iCloud!</source>
        <translation>Fehler beim Abgleich mit iCloud!</translation>
    </message>
    <message>
        <source>Pulling from the cloud...</source>
        <translation>Wird aus der Cloud geholt …</translation>
    </message>
    <message>
        <source>Pull cancelled</source>
        <translation>Holen abgebrochen</translation>
    </message>
    <message>
        <source>No task was changed by the pull.</source>
        <translation>Das Holen hat keine Aufgabe geändert.</translation>
    </message>
    <message>
        <source>Sync from iCloud succesfully!</source>
        <translation>Erfolgreich aus iCloud aktualisiert!</translation>
    </message>
    <message>
        <source>Error sync from iCloud!</source>
        <translation>Fehler beim Aktualisieren aus iCloud!</translation>
    </message>
    <message>
        <source>%1 of %2 tasks</source>
        <translation>%1 von %2 Aufgaben</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen …</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Neue Aufgabe</translation>
    </message>
    <message>
        <source>Add a new task (Ctrl+N)</source>
        <translation>Eine neue Aufgabe hinzufügen (Strg+N)</translation>
    </message>
    <message>
        <source>New task</source>
        <translation>Neue Aufgabe</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Edit the selected task (Ctrl+E)</source>
        <translation>Die ausgewählte Aufgabe bearbeiten (Strg+E)</translation>
    </message>
    <message>
        <source>Edit task</source>
        <translation>Aufgabe bearbeiten</translation>
    </message>
    <message>
        <source>Clone</source>
        <translation>Duplizieren</translation>
    </message>
    <message>
        <source>Add a copy of the selected task (Ctrl+D)</source>
        <translation>Eine Kopie der ausgewählten Aufgabe hinzufügen (Strg+D)</translation>
    </message>
    <message>
        <source>Clone task</source>
        <translation>Aufgabe duplizieren</translation>
    </message>
    <message>
        <source>Close Task</source>
        <translation>Abschließen</translation>
    </message>
    <message>
        <source>Mark the selected task closed (Ctrl+K)</source>
        <translation>Die ausgewählte Aufgabe als abgeschlossen markieren (Strg+K)</translation>
    </message>
    <message>
        <source>Close task</source>
        <translation>Aufgabe abschließen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Verbergen</translation>
    </message>
    <message>
        <source>Hide the selected task (Ctrl+H)</source>
        <translation>Die ausgewählte Aufgabe verbergen (Strg+H)</translation>
    </message>
    <message>
        <source>Hide or show task</source>
        <translation>Aufgabe verbergen oder zeigen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete the selected task (Delete)</source>
        <translation>Die ausgewählte Aufgabe löschen (Entf)</translation>
    </message>
    <message>
        <source>Delete task</source>
        <translation>Aufgabe löschen</translation>
    </message>
    <message>
        <source>Move the selected task up (Alt+Up)</source>
        <translation>Die ausgewählte Aufgabe nach oben verschieben (Alt+Hoch)</translation>
    </message>
    <message>
        <source>Move task up</source>
        <translation>Aufgabe nach oben</translation>
    </message>
    <message>
        <source>Move the selected task down (Alt+Down)</source>
        <translation>Die ausgewählte Aufgabe nach unten verschieben (Alt+Runter)</translation>
    </message>
    <message>
        <source>Move task down</source>
        <translation>Aufgabe nach unten</translation>
    </message>
    <message>
        <source>View:</source>
        <translation>Ansicht:</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Which tasks the table shows</source>
        <translation>Welche Aufgaben die Tabelle zeigt</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Find tasks by name, description, client or team member (Ctrl+F)</source>
        <translation>Aufgaben nach Name, Beschreibung, Kunde oder Teammitglied suchen (Strg+F)</translation>
    </message>
    <message>
        <source>Search tasks</source>
        <translation>Aufgaben suchen</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Suche leeren</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Share the selected task: copy, e-mail or save it (Ctrl+Shift+S)</source>
        <translation>Die ausgewählte Aufgabe teilen: kopieren, per E-Mail senden oder speichern (Strg+Umschalt+S)</translation>
    </message>
    <message>
        <source>Share task</source>
        <translation>Aufgabe teilen</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statuszeile</translation>
    </message>
    <message>
        <source>Task count</source>
        <translation>Anzahl der Aufgaben</translation>
    </message>
    <message>
        <source>Cloud progress</source>
        <translation>Cloud-Fortschritt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop the push or pull; what was already sent stays saved (Esc)</source>
        <translation>Senden oder Holen anhalten; was schon übertragen wurde, bleibt gespeichert (Esc)</translation>
    </message>
    <message>
        <source>Cancel cloud run</source>
        <translation>Cloud-Abgleich abbrechen</translation>
    </message>
    <message>
        <source>1 task</source>
        <translation>1 Aufgabe</translation>
    </message>
    <message>
        <source>%1 tasks</source>
        <translation>%1 Aufgaben</translation>
    </message>
    <message>
        <source>No tasks yet.
Press New Task (Ctrl+N) to add the first one.</source>
        <translation>Noch keine Aufgaben.
Drücken Sie „Neue Aufgabe“ (Strg+N), um die erste hinzuzufügen.</translation>
    </message>
    <message>
        <source>No task matches the search.</source>
        <translation>Keine Aufgabe passt zur Suche.</translation>
    </message>
    <message>
        <source>No tasks in this view.</source>
        <translation>Keine Aufgaben in dieser Ansicht.</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Zeigen</translation>
    </message>
    <message>
        <source>Show the selected task again (Ctrl+H)</source>
        <translation>Die ausgewählte Aufgabe wieder zeigen (Strg+H)</translation>
    </message>
    <message>
        <source>Show &amp;Hidden Task</source>
        <translation>&amp;Verborgene Aufgabe zeigen</translation>
    </message>
    <message>
        <source>&amp;Hide Task</source>
        <translation>Aufgabe &amp;verbergen</translation>
    </message>
    <message>
        <source>The task list file could not be read, so Tamsel kept it aside as &quot;%1&quot; and started with an empty list. Your tasks are still in that file.</source>
        <translation>Die Aufgabenlistendatei konnte nicht gelesen werden. Tamsel hat sie deshalb als „%1“ beiseitegelegt und mit einer leeren Liste begonnen. Ihre Aufgaben sind noch in dieser Datei.</translation>
    </message>
    <message>
        <source>1 row of the task list file could not be read. Tamsel keeps it in the file as it is, but does not show it.</source>
        <translation>1 Zeile der Aufgabenlistendatei konnte nicht gelesen werden. Tamsel behält sie unverändert in der Datei, zeigt sie aber nicht an.</translation>
    </message>
    <message>
        <source>%1 rows of the task list file could not be read. Tamsel keeps them in the file as they are, but does not show them.</source>
        <translation>%1 Zeilen der Aufgabenlistendatei konnten nicht gelesen werden. Tamsel behält sie unverändert in der Datei, zeigt sie aber nicht an.</translation>
    </message>
    <message>
        <source>The task list was changed by another program and has been reloaded.</source>
        <translation>Die Aufgabenliste wurde von einem anderen Programm geändert und neu geladen.</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Take back the last change</source>
        <translation>Die letzte Änderung zurücknehmen</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Make again the change last taken back</source>
        <translation>Die zuletzt zurückgenommene Änderung erneut ausführen</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Rückgängig: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Wiederholen: %1</translation>
    </message>
    <message>
        <source>The task list was changed by another program; your change was made on its version.</source>
        <translation>Die Aufgabenliste wurde von einem anderen Programm geändert; Ihre Änderung wurde auf dessen Fassung angewendet.</translation>
    </message>
    <message>
        <source>%1 was not made: %2.</source>
        <translation>%1 wurde nicht ausgeführt: %2.</translation>
    </message>
    <message>
        <source>The task list could not be saved: %1</source>
        <translation>Die Aufgabenliste konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Cannot undo %1: %2. Nothing was changed.</source>
        <translation>%1 kann nicht rückgängig gemacht werden: %2. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Cannot redo %1: %2. Nothing was changed.</source>
        <translation>%1 kann nicht wiederholt werden: %2. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Overdue</source>
        <translation>Überfällig</translation>
    </message>
    <message>
        <source>W&amp;eek</source>
        <translation>W&amp;oche</translation>
    </message>
    <message numerus="yes">
        <source>%n overdue</source>
        <translation>
            <numerusform>%n überfällig</numerusform>
            <numerusform>%n überfällig</numerusform>
        </translation>
    </message>
    <message>
        <source>Print Sc&amp;hedule...</source>
        <translation>&amp;Zeitplan drucken …</translation>
    </message>
    <message>
        <source>Print or save as PDF a team member&apos;s or client&apos;s schedule for a range of days</source>
        <translation>Den Zeitplan eines Teammitglieds oder Kunden für einige Tage drucken oder als PDF speichern</translation>
    </message>
    <message>
        <source>This task was deleted by another program while you edited it.</source>
        <translation>Diese Aufgabe wurde von einem anderen Programm gelöscht, während Sie sie bearbeitet haben.</translation>
    </message>
    <message>
        <source>Add “%1” again with your changes? No discards them.</source>
        <translation>„%1“ mit Ihren Änderungen wieder hinzufügen? Nein verwirft sie.</translation>
    </message>
    <message>
        <source>&amp;Retry</source>
        <translation>&amp;Erneut versuchen</translation>
    </message>
    <message>
        <source>Write the unsaved changes to the task list file again</source>
        <translation>Die nicht gespeicherten Änderungen erneut in die Aufgabenliste schreiben</translation>
    </message>
    <message>
        <source>Your changes are saved.</source>
        <translation>Ihre Änderungen sind gespeichert.</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) not saved: the task list %1 could not be written (%2). They stay here until it can be; press Retry once the cause is mended.</source>
        <translation>
            <numerusform>%n Änderung nicht gespeichert: Die Aufgabenliste %1 konnte nicht geschrieben werden (%2). Sie bleibt hier erhalten, bis das möglich ist; klicken Sie auf „Erneut versuchen“, sobald die Ursache behoben ist.</numerusform>
            <numerusform>%n Änderungen nicht gespeichert: Die Aufgabenliste %1 konnte nicht geschrieben werden (%2). Sie bleiben hier erhalten, bis das möglich ist; klicken Sie auf „Erneut versuchen“, sobald die Ursache behoben ist.</numerusform>
        </translation>
    </message>
    <message>
        <source>Quit and lose the changes that were not saved?</source>
        <translation>Beenden und die nicht gespeicherten Änderungen verlieren?</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) could not be written to %1 (%2). Answer No to keep the window open and press Retry once the file can be written.</source>
        <translation>
            <numerusform>%n Änderung konnte nicht in %1 geschrieben werden (%2). Antworten Sie mit Nein, um das Fenster offen zu lassen, und klicken Sie auf „Erneut versuchen“, sobald die Datei geschrieben werden kann.</numerusform>
            <numerusform>%n Änderungen konnten nicht in %1 geschrieben werden (%2). Antworten Sie mit Nein, um das Fenster offen zu lassen, und klicken Sie auf „Erneut versuchen“, sobald die Datei geschrieben werden kann.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerAdd</name>
    <message>
        <source>New Task</source>
        <translation>Neue Aufgabe</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Add Task</source>
        <translation>Aufgabe hinzufügen</translation>
    </message>
    <message>
        <source>Add task</source>
        <translation>Aufgabe hinzufügen</translation>
    </message>
    <message>
        <source>Add the task to the list (Ctrl+Return)</source>
        <translation>Die Aufgabe zur Liste hinzufügen (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>Quick add</source>
        <translation>Schnelleingabe</translation>
    </message>
    <message>
        <source>Call Acme tomorrow 9:30 @Bob +Acme</source>
        <translation>Acme anrufen morgen 9:30 @Bob +Acme</translation>
    </message>
    <message>
        <source>A task in one line: a day (today, tomorrow, fri, next mon, in 3 days, +2w, a date), a time (9, 9:30, 2pm, 14h), @team member, +client; the rest is the name</source>
        <translation>Eine Aufgabe in einer Zeile: ein Tag (heute, morgen, Freitag, nächsten Mo., in 3 Tagen, +2w, ein Datum), eine Uhrzeit (9, 9:30, 14 Uhr, 14h), @Teammitglied, +Kunde; der Rest ist der Name</translation>
    </message>
    <message>
        <source>&amp;Quick add:</source>
        <translation>Schnell&amp;eingabe:</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>team member %1</source>
        <translation>Teammitglied %1</translation>
    </message>
    <message>
        <source>client %1</source>
        <translation>Kunde %1</translation>
    </message>
    <message>
        <source>Understood: %1</source>
        <translation>Verstanden: %1</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerClientMgmt</name>
    <message>
        <source>Clients</source>
        <translation>Kunden</translation>
    </message>
    <message>
        <source>Select a client</source>
        <translation>Wählen Sie einen Kunden aus</translation>
    </message>
    <message>
        <source>Client name</source>
        <translation>Kundenname</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerCloudSettings</name>
    <message>
        <source>Cloud Settings</source>
        <translation>Cloud-Einstellungen</translation>
    </message>
    <message>
        <source>Local database file</source>
        <translation>Lokale Datenbankdatei</translation>
    </message>
    <message>
        <source>CloudKit (iCloud)</source>
        <translation>CloudKit (iCloud)</translation>
    </message>
    <message>
        <source>CalDAV server (Nextcloud, Radicale, …)</source>
        <translation>CalDAV-Server (Nextcloud, Radicale, …)</translation>
    </message>
    <message>
        <source>API token of the container</source>
        <translation>API-Token des Containers</translation>
    </message>
    <message>
        <source>Or paste the web auth token or the address it came back to</source>
        <translation>Oder Web-Auth-Token oder Rücksprungadresse einfügen</translation>
    </message>
    <message>
        <source>CloudKit</source>
        <translation>CloudKit</translation>
    </message>
    <message>
        <source>CalDAV</source>
        <translation>CalDAV</translation>
    </message>
    <message>
        <source>Password or app password</source>
        <translation>Passwort oder App-Passwort</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Cloud database file</source>
        <translation>Cloud-Datenbankdatei</translation>
    </message>
    <message>
        <source>SQLite databases (*.sqlite *.db);;All files (*)</source>
        <translation>SQLite-Datenbanken (*.sqlite *.db);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Kept in the keyring; type a new one to replace it</source>
        <translation>Im Schlüsselbund gespeichert; geben Sie ein neues ein, um es zu ersetzen</translation>
    </message>
    <message>
        <source>The &quot;Tamsel&quot; task list (made when missing)</source>
        <translation>Aufgabenliste „Tamsel“ (wird ggf. angelegt)</translation>
    </message>
    <message>
        <source>Signed in.</source>
        <translation>Angemeldet.</translation>
    </message>
    <message>
        <source>Not signed in.</source>
        <translation>Nicht angemeldet.</translation>
    </message>
    <message>
        <source>No keyring answers: tokens are kept only until Tamsel quits.</source>
        <translation>Kein Schlüsselbund antwortet: Tokens werden nur aufbewahrt, bis Tamsel beendet wird.</translation>
    </message>
    <message>
        <source>Enter the container before its API token.</source>
        <translation>Geben Sie den Container vor seinem API-Token ein.</translation>
    </message>
    <message>
        <source>The API token could not be kept in the keyring.</source>
        <translation>Das API-Token konnte nicht im Schlüsselbund gespeichert werden.</translation>
    </message>
    <message>
        <source>Enter the server and the user name before the password.</source>
        <translation>Geben Sie Server und Benutzernamen vor dem Passwort ein.</translation>
    </message>
    <message>
        <source>The password could not be kept in the keyring.</source>
        <translation>Das Passwort konnte nicht im Schlüsselbund gespeichert werden.</translation>
    </message>
    <message>
        <source>Cannot ask the server: %1.</source>
        <translation>Der Server kann nicht abgefragt werden: %1.</translation>
    </message>
    <message>
        <source>Asking the server for your task lists…</source>
        <translation>Der Server wird nach Ihren Aufgabenlisten gefragt …</translation>
    </message>
    <message>
        <source>The server did not list the task lists: %1</source>
        <translation>Der Server hat die Aufgabenlisten nicht aufgeführt: %1</translation>
    </message>
    <message numerus="yes">
        <source>Found %n task list(s).</source>
        <translation>
            <numerusform>%n Aufgabenliste gefunden.</numerusform>
            <numerusform>%n Aufgabenlisten gefunden.</numerusform>
        </translation>
    </message>
    <message>
        <source>No task list yet: Tamsel will make one.</source>
        <translation>Noch keine Aufgabenliste: Tamsel legt eine an.</translation>
    </message>
    <message>
        <source>Cannot sign in: %1.</source>
        <translation>Anmeldung nicht möglich: %1.</translation>
    </message>
    <message>
        <source>Port %1 on this machine is taken, so the sign-in cannot come back here; paste the token instead.</source>
        <translation>Port %1 auf diesem Rechner ist belegt, daher kann die Anmeldung nicht hierher zurückkehren; fügen Sie stattdessen das Token ein.</translation>
    </message>
    <message>
        <source>Asking CloudKit for its sign-in page…</source>
        <translation>CloudKit wird nach seiner Anmeldeseite gefragt …</translation>
    </message>
    <message>
        <source>CloudKit gave no sign-in page (%1).</source>
        <translation>CloudKit hat keine Anmeldeseite geliefert (%1).</translation>
    </message>
    <message>
        <source>an unusable address</source>
        <translation>eine unbrauchbare Adresse</translation>
    </message>
    <message>
        <source>No browser could be opened. Open this address to sign in: %1</source>
        <translation>Es konnte kein Browser geöffnet werden. Öffnen Sie diese Adresse, um sich anzumelden: %1</translation>
    </message>
    <message>
        <source>Finish signing in in your browser.</source>
        <translation>Schließen Sie die Anmeldung in Ihrem Browser ab.</translation>
    </message>
    <message>
        <source>Enter the container before signing in.</source>
        <translation>Geben Sie den Container ein, bevor Sie sich anmelden.</translation>
    </message>
    <message>
        <source>The sign-in could not be kept in the keyring.</source>
        <translation>Die Anmeldung konnte nicht im Schlüsselbund gespeichert werden.</translation>
    </message>
    <message>
        <source>That is no web auth token.</source>
        <translation>Das ist kein Web-Auth-Token.</translation>
    </message>
    <message>
        <source>C&amp;hoose…</source>
        <translation>Aus&amp;wählen …</translation>
    </message>
    <message>
        <source>Sign &amp;In…</source>
        <translation>Anme&amp;lden …</translation>
    </message>
    <message>
        <source>Sign O&amp;ut</source>
        <translation>Ab&amp;melden</translation>
    </message>
    <message>
        <source>Use Toke&amp;n</source>
        <translation>Token &amp;verwenden</translation>
    </message>
    <message>
        <source>&amp;Keep the cloud copy in:</source>
        <translation>&amp;Cloud-Kopie speichern in:</translation>
    </message>
    <message>
        <source>Database &amp;file:</source>
        <translation>Datenbank&amp;datei:</translation>
    </message>
    <message>
        <source>C&amp;ontainer:</source>
        <translation>C&amp;ontainer:</translation>
    </message>
    <message>
        <source>&amp;Environment:</source>
        <translation>&amp;Umgebung:</translation>
    </message>
    <message>
        <source>Se&amp;rver:</source>
        <translation>Se&amp;rver:</translation>
    </message>
    <message>
        <source>&amp;API token:</source>
        <translation>API-&amp;Token:</translation>
    </message>
    <message>
        <source>&amp;Token:</source>
        <translation>To&amp;ken:</translation>
    </message>
    <message>
        <source>Fin&amp;d Task Lists</source>
        <translation>Aufgabenlisten s&amp;uchen</translation>
    </message>
    <message>
        <source>User &amp;name:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>Task &amp;list:</source>
        <translation>Aufgaben&amp;liste:</translation>
    </message>
    <message>
        <source>The sign-in has reached Tamsel. Return to Tamsel to confirm it; you can close this page.</source>
        <translation>Die Anmeldung ist bei Tamsel angekommen. Kehren Sie zu Tamsel zurück, um sie zu bestätigen; Sie können diese Seite schließen.</translation>
    </message>
    <message>
        <source>A sign-in came back; asking CloudKit whose it is…</source>
        <translation>Eine Anmeldung ist zurückgekommen; CloudKit wird gefragt, wem sie gehört …</translation>
    </message>
    <message>
        <source>The sign-in that came back was not kept: CloudKit did not say whose it is (%1). Sign in again.</source>
        <translation>Die zurückgekommene Anmeldung wurde nicht behalten: CloudKit hat nicht gesagt, wem sie gehört (%1). Melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>user record %1</source>
        <translation>Benutzerdatensatz %1</translation>
    </message>
    <message>
        <source>Sign in to CloudKit as %1?</source>
        <translation>Bei CloudKit als %1 anmelden?</translation>
    </message>
    <message>
        <source>A sign-in to the container %1 came back to this machine. Keep it only if this is your own account and you have just signed in: any program on this machine can send one.</source>
        <translation>Eine Anmeldung für den Container %1 ist an diesen Rechner zurückgekommen. Behalten Sie sie nur, wenn es Ihr eigenes Konto ist und Sie sich gerade angemeldet haben: Jedes Programm auf diesem Rechner kann eine senden.</translation>
    </message>
    <message>
        <source>The sign-in that came back was not kept.</source>
        <translation>Die zurückgekommene Anmeldung wurde nicht behalten.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerEdit</name>
    <message>
        <source>Edit Task</source>
        <translation>Aufgabe bearbeiten</translation>
    </message>
    <message>
        <source>Task key</source>
        <translation>Aufgabenschlüssel</translation>
    </message>
    <message>
        <source>The task&apos;s identity; it never changes</source>
        <translation>Die Kennung der Aufgabe; sie ändert sich nie</translation>
    </message>
    <message>
        <source>&amp;Key:</source>
        <translation>Sch&amp;lüssel:</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Share task</source>
        <translation>Aufgabe teilen</translation>
    </message>
    <message>
        <source>Save the changes and share the task: copy, e-mail or save it</source>
        <translation>Änderungen speichern und die Aufgabe teilen: kopieren, per E-Mail senden oder speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save task</source>
        <translation>Aufgabe speichern</translation>
    </message>
    <message>
        <source>Save the changes (Ctrl+Return)</source>
        <translation>Änderungen speichern (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>This task was deleted by another program while you edited it.</source>
        <translation>Diese Aufgabe wurde von einem anderen Programm gelöscht, während Sie sie bearbeitet haben.</translation>
    </message>
    <message>
        <source>Add “%1” again with your changes? No discards them.</source>
        <translation>„%1“ mit Ihren Änderungen wieder hinzufügen? Nein verwirft sie.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerNotes</name>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Write your notes here. They are saved as you go.</source>
        <translation>Schreiben Sie hier Ihre Notizen. Sie werden laufend gespeichert.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Your notes could not be saved to &quot;%1&quot; (%2). Close the notes pad anyway? What you typed since the last save will be lost.</source>
        <translation>Ihre Notizen konnten nicht in „%1“ gespeichert werden (%2). Den Notizblock trotzdem schließen? Was Sie seit dem letzten Speichern geschrieben haben, geht verloren.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerPrintSchedule</name>
    <message>
        <source>Print Schedule</source>
        <translation>Zeitplan drucken</translation>
    </message>
    <message>
        <source>Team member</source>
        <translation>Teammitglied</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Kunde</translation>
    </message>
    <message>
        <source>Empty: everyone with tasks in the range</source>
        <translation>Leer: alle mit Aufgaben im Zeitraum</translation>
    </message>
    <message>
        <source>&amp;Schedule of:</source>
        <translation>Zeitplan &amp;von:</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Ab:</translation>
    </message>
    <message>
        <source>&amp;Days:</source>
        <translation>&amp;Tage:</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken …</translation>
    </message>
    <message>
        <source>&amp;Export PDF...</source>
        <translation>Als PDF &amp;exportieren …</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>PDF exportieren</translation>
    </message>
    <message>
        <source>schedule</source>
        <translation>zeitplan</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>The PDF could not be written to %1.</source>
        <translation>Das PDF konnte nicht nach %1 geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerSending</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Send Schedule</source>
        <translation>Zeitplan senden</translation>
    </message>
    <message>
        <source>List the messages the selected clients would get, without sending</source>
        <translation>Die Nachrichten auflisten, die die ausgewählten Kunden erhalten würden, ohne sie zu senden</translation>
    </message>
    <message>
        <source>List the messages the selected team members would get, without sending</source>
        <translation>Die Nachrichten auflisten, die die ausgewählten Teammitglieder erhalten würden, ohne sie zu senden</translation>
    </message>
    <message>
        <source>Recipient</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Answer</source>
        <translation>Antwort</translation>
    </message>
    <message>
        <source>Clients</source>
        <translation>Kunden</translation>
    </message>
    <message>
        <source>Team Members</source>
        <translation>Teammitglieder</translation>
    </message>
    <message>
        <source>Run report:</source>
        <translation>Versandbericht:</translation>
    </message>
    <message>
        <source>The contact lists are in use by another program; they are read again in a moment.</source>
        <translation>Die Kontaktlisten werden von einem anderen Programm verwendet; sie werden gleich erneut gelesen.</translation>
    </message>
    <message>
        <source>The contact lists could not be opened: %1</source>
        <translation>Die Kontaktlisten konnten nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Sending is off: %1. Correct it in Edit &gt; Messaging Settings…, then open this window again.</source>
        <translation>Das Senden ist ausgeschaltet: %1. Korrigieren Sie dies unter Bearbeiten &gt; Nachrichteneinstellungen …, und öffnen Sie dieses Fenster dann erneut.</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Wird gesendet …</translation>
    </message>
    <message>
        <source>Nothing was sent: %1.</source>
        <translation>Es wurde nichts gesendet: %1.</translation>
    </message>
    <message numerus="yes">
        <source>Preview: %n message(s) would be sent.</source>
        <translation>
            <numerusform>Vorschau: %n Nachricht würde gesendet.</numerusform>
            <numerusform>Vorschau: %n Nachrichten würden gesendet.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save Run Report</source>
        <translation>Versandbericht speichern</translation>
    </message>
    <message>
        <source>Text (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>The report could not be saved: %1</source>
        <translation>Der Bericht konnte nicht gespeichert werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n selected contact(s) have no phone number and will not be texted: %1.</source>
        <translation>
            <numerusform>%n ausgewählter Kontakt hat keine Telefonnummer und erhält keine Nachricht: %1.</numerusform>
            <numerusform>%n ausgewählte Kontakte haben keine Telefonnummer und erhalten keine Nachricht: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing was sent. Add their numbers in Clients or Team Members.</source>
        <translation>Es wurde nichts gesendet. Tragen Sie die Nummern unter Kunden oder Teammitglieder ein.</translation>
    </message>
    <message>
        <source>Send the schedule to the others?</source>
        <translation>Den Zeitplan an die anderen senden?</translation>
    </message>
    <message>
        <source>All c&amp;lients</source>
        <translation>Alle &amp;Kunden</translation>
    </message>
    <message>
        <source>All t&amp;eam members</source>
        <translation>Alle &amp;Teammitglieder</translation>
    </message>
    <message>
        <source>&amp;Send to Clients</source>
        <translation>An Kunden &amp;senden</translation>
    </message>
    <message>
        <source>Send to Team &amp;Members</source>
        <translation>An Teammitglieder se&amp;nden</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>Vorsc&amp;hau</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>Vorscha&amp;u</translation>
    </message>
    <message>
        <source>Save &amp;Report…</source>
        <translation>Be&amp;richt speichern …</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>T&amp;o:</source>
        <translation>&amp;Bis:</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerSettings</name>
    <message>
        <source>Messaging Settings</source>
        <translation>Nachrichteneinstellungen</translation>
    </message>
    <message>
        <source>Auth token</source>
        <translation>Authentifizierungstoken</translation>
    </message>
    <message>
        <source>First line of each schedule</source>
        <translation>Erste Zeile jedes Zeitplans</translation>
    </message>
    <message>
        <source>Receives every message in test mode</source>
        <translation>Erhält im Testmodus jede Nachricht</translation>
    </message>
    <message>
        <source>Closing message (optional)</source>
        <translation>Abschlussnachricht (optional)</translation>
    </message>
    <message>
        <source>Pause after each message, in milliseconds</source>
        <translation>Pause nach jeder Nachricht, in Millisekunden</translation>
    </message>
    <message>
        <source>The token is kept in the desktop keyring.</source>
        <translation>Das Token wird im Schlüsselbund der Arbeitsumgebung aufbewahrt.</translation>
    </message>
    <message>
        <source>No keyring (Secret Service) is running: the token is kept for this session only and is not written anywhere.</source>
        <translation>Es läuft kein Schlüsselbund (Secret Service): Das Token wird nur für diese Sitzung aufbewahrt und nirgends gespeichert.</translation>
    </message>
    <message>
        <source>The other settings were saved, but the keyring did not take the auth token. Unlock the keyring and save again.</source>
        <translation>Die übrigen Einstellungen wurden gespeichert, aber der Schlüsselbund hat das Authentifizierungstoken nicht angenommen. Entsperren Sie den Schlüsselbund und speichern Sie erneut.</translation>
    </message>
    <message>
        <source>&amp;One message per recipient: title, tasks and footer together</source>
        <translation>Eine Nachricht je Empfänger: Titel, Aufgaben und Abschluss &amp;zusammen</translation>
    </message>
    <message>
        <source>Split into as few messages of 160 characters as it takes</source>
        <translation>In so wenige Nachrichten zu 160 Zeichen aufgeteilt wie nötig</translation>
    </message>
    <message>
        <source>Se&amp;nd text messages</source>
        <translation>SMS s&amp;enden</translation>
    </message>
    <message>
        <source>Test &amp;mode: send every message to the test number</source>
        <translation>Testmo&amp;dus: jede Nachricht an die Testnummer senden</translation>
    </message>
    <message>
        <source>&amp;Account SID:</source>
        <translation>&amp;Konto-SID:</translation>
    </message>
    <message>
        <source>Auth &amp;token:</source>
        <translation>Authentifizierungs&amp;token:</translation>
    </message>
    <message>
        <source>Sending n&amp;umber:</source>
        <translation>Absender&amp;nummer:</translation>
    </message>
    <message>
        <source>Message t&amp;itle:</source>
        <translation>Nachrichtent&amp;itel:</translation>
    </message>
    <message>
        <source>Message &amp;footer:</source>
        <translation>Nachrichten&amp;abschluss:</translation>
    </message>
    <message>
        <source>T&amp;est number:</source>
        <translation>Testnu&amp;mmer:</translation>
    </message>
    <message>
        <source>&amp;Delay (ms):</source>
        <translation>&amp;Verzögerung (ms):</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>C&amp;lear Form</source>
        <translation>Formular &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abb&amp;rechen</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerTeamMgmt</name>
    <message>
        <source>Team Members</source>
        <translation>Teammitglieder</translation>
    </message>
    <message>
        <source>Team members</source>
        <translation>Teammitglieder</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerWeb</name>
    <message>
        <source>Tamsel</source>
        <translation>Tamsel</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>The page could not be loaded. Check your internet connection, then try again.</source>
        <translation>Die Seite konnte nicht geladen werden. Prüfen Sie Ihre Internetverbindung und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The page did not load within 1 second. Check your internet connection, then try again.</source>
        <translation>Die Seite wurde nicht innerhalb von 1 Sekunde geladen. Prüfen Sie Ihre Internetverbindung und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The page did not load within %1 seconds. Check your internet connection, then try again.</source>
        <translation>Die Seite wurde nicht innerhalb von %1 Sekunden geladen. Prüfen Sie Ihre Internetverbindung und versuchen Sie es dann erneut.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerWeek</name>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>&lt; Previous</source>
        <translation>&lt; Vorherige</translation>
    </message>
    <message>
        <source>The week before (Alt+Left)</source>
        <translation>Die Woche davor (Alt+Links)</translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>The week of today (Alt+Home)</source>
        <translation>Die Woche von heute (Alt+Pos1)</translation>
    </message>
    <message>
        <source>Next &gt;</source>
        <translation>Nächste &gt;</translation>
    </message>
    <message>
        <source>The week after (Alt+Right)</source>
        <translation>Die Woche danach (Alt+Rechts)</translation>
    </message>
    <message>
        <source>&amp;Rows:</source>
        <translation>&amp;Zeilen:</translation>
    </message>
    <message>
        <source>Team Members</source>
        <translation>Teammitglieder</translation>
    </message>
    <message>
        <source>Clients</source>
        <translation>Kunden</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken …</translation>
    </message>
    <message>
        <source>Print the week, a page per row (Ctrl+P)</source>
        <translation>Die Woche drucken, eine Seite je Zeile (Strg+P)</translation>
    </message>
    <message>
        <source>Export P&amp;DF...</source>
        <translation>Als P&amp;DF exportieren …</translation>
    </message>
    <message>
        <source>Save the week as a PDF, a page per row</source>
        <translation>Die Woche als PDF speichern, eine Seite je Zeile</translation>
    </message>
    <message>
        <source>Week of %1 to %2</source>
        <translation>Woche vom %1 bis %2</translation>
    </message>
    <message>
        <source>Export PDF</source>
        <translation>PDF exportieren</translation>
    </message>
    <message>
        <source>week.pdf</source>
        <translation>woche.pdf</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>The PDF could not be written to %1.</source>
        <translation>Das PDF konnte nicht nach %1 geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewControllerWhiteboard</name>
    <message>
        <source>Whiteboard</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>Erase by painting white</source>
        <translation>Durch Übermalen mit Weiß radieren</translation>
    </message>
    <message>
        <source>DRAW</source>
        <translation>ZEICHNEN</translation>
    </message>
    <message>
        <source>Line mode</source>
        <translation>Linienmodus</translation>
    </message>
    <message>
        <source>Show the board as last saved</source>
        <translation>Das Whiteboard so anzeigen, wie es zuletzt gespeichert wurde</translation>
    </message>
    <message>
        <source>Clear the whole board</source>
        <translation>Das ganze Whiteboard leeren</translation>
    </message>
    <message>
        <source>Share the board as an image</source>
        <translation>Das Whiteboard als Bild teilen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>STRAIGHT LINE</source>
        <translation>GERADE LINIE</translation>
    </message>
    <message>
        <source>Are you sure you want to erase the Whiteboard ?</source>
        <translation>Möchten Sie das Whiteboard wirklich löschen?</translation>
    </message>
    <message>
        <source>&amp;Eraser</source>
        <translation>&amp;Radierer</translation>
    </message>
    <message>
        <source>&amp;Revert</source>
        <translation>&amp;Zurücksetzen</translation>
    </message>
    <message>
        <source>Erase &amp;Board…</source>
        <translation>&amp;Whiteboard löschen …</translation>
    </message>
    <message>
        <source>&amp;Share…</source>
        <translation>&amp;Teilen …</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::WeekGrid</name>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
</context>
</TS>
