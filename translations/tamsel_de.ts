<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>tamsel::LaunchOptions</name>
    <message>
        <source>Files:
  ~/Documents/tamsellist.txt              The task list (in the folder of &apos;xdg-user-dir DOCUMENTS&apos;)
  ~/Documents/tamselnotes.txt             The notes
  $XDG_CONFIG_HOME/tamsel/settings.json   The settings (&apos;tamsel-cli config list --all&apos; lists them)
  $XDG_DATA_HOME/tamsel/                  Contacts, the local cloud database and the whiteboard

Environment:
  TAMSEL_TRACE      When 1, trace output goes to standard error
  XDG_CONFIG_HOME   Where the settings folder is (default ~/.config)
  XDG_DATA_HOME     Where the data folder is (default ~/.local/share)
</source>
        <translation>Dateien:
  ~/Documents/tamsellist.txt              Die Aufgabenliste (im Ordner von „xdg-user-dir DOCUMENTS“)
  ~/Documents/tamselnotes.txt             Die Notizen
  $XDG_CONFIG_HOME/tamsel/settings.json   Die Einstellungen („tamsel-cli config list --all“ listet sie auf)
  $XDG_DATA_HOME/tamsel/                  Kontakte, die lokale Cloud-Datenbank und das Whiteboard

Umgebung:
  TAMSEL_TRACE      Bei 1 geht die Ablaufprotokollierung in die Standardfehlerausgabe
  XDG_CONFIG_HOME   Ordner des Einstellungsordners (Vorgabe ~/.config)
  XDG_DATA_HOME     Ordner des Datenordners (Vorgabe ~/.local/share)
</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for the options.</source>
        <translation>„%1 --help“ zeigt die Optionen.</translation>
    </message>
    <message>
        <source>Tamsel, a to-do list: tasks in a table with ten views, search and sorting, cloud copies, contacts, schedules by SMS, a notes pad and a whiteboard. tamsel-cli(1) works on the same task list from the command line. Home page: %1</source>
        <translation>Tamsel, eine Aufgabenliste: Aufgaben in einer Tabelle mit zehn Ansichten, Suche und Sortierung, Cloud-Kopien, Kontakte, Zeitpläne per SMS, ein Notizblock und ein Whiteboard. tamsel-cli(1) bearbeitet dieselbe Aufgabenliste auf der Befehlszeile. Webseite: %1</translation>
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
    <name>tamsel::ui::TaskTableModel</name>
    <message>
        <source>Sort by %1</source>
        <translation>Nach „%1“ sortieren</translation>
    </message>
</context>
<context>
    <name>tamsel::ui::ViewController</name>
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
</context>
</TS>
