// SPDX-License-Identifier: GPL-3.0-or-later
// A task list shared with another CalDAV client: vdirsyncer syncing the calendar with a folder that
// todoman reads and edits, against Radicale and Xandikos, with tamsel-cli as the program under test.
#include "cloud/caldav_database.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "cloud/http_client.h"
#include "core/cli/cli_runner.h"
#include "core/cloud/cloud_test_support.h"
#include "core/cloud/radicale_server.h"
#include "core/cloud/xandikos_server.h"
#include "model/task_file.h"
#include "model/task_manager.h"
#include "platform/services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>

namespace tamsel::cloud {
namespace {

using tamsel::testing::readBytes;
using tamsel::testing::runCli;
using tamsel::testing::runProgram;
using tamsel::testing::writeBytes;

enum class Server
{
    Radicale,
    Xandikos,
};

// Each server starts once, when a test first needs it, and runs for the rest of the binary's run
// (CTest runs each test in a process of its own); each test gets calendars of its own.
struct SharingServers
{
    // Both pointers stay null until SetUp meets a test whose parameter needs that server, so a run
    // limited to one parameter starts only one.
    std::unique_ptr<tamsel::testing::RadicaleServer> radicale;
    std::unique_ptr<tamsel::testing::XandikosServer> xandikos;
};
// Set for the length of the suite only: SetUpTestSuite fills it, TearDownTestSuite resets it, and
// SetUp dereferences it without a null check.
std::unique_ptr<SharingServers> sharingServers;

// Talks to the server directly, outside CloudSync and CalDavDatabase, so that a test can judge
// their work independently. The same user name and password go out whichever server the URL names,
// and each call has a client of its own.
HttpResponse davRequest(const std::string& method, const std::string& url, const std::string& body = {},
                        std::vector<std::string> headers = {})
{
    HttpClient client;
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.body = body;
    r.headers = std::move(headers);
    r.user = tamsel::testing::RadicaleServer::kUser;
    r.password = tamsel::testing::RadicaleServer::kPassword;
    return client.perform(r);
}

// Content lines with folding undone, in the order the text has them.
std::vector<std::string> unfoldedLines(const std::string& text)
{
    // A line that begins with a space or tab continues the one before it, and that single
    // character is dropped: "LOCATION:Ro\r\n om 4" becomes "LOCATION:Room 4". Without this, two
    // texts folded at different columns would compare as different.
    std::vector<std::string> lines;
    std::string current;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last line may lack a line break: the rest of the text is then taken and `at` moves
        // to the end, which ends the loop.
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // The CR goes before the test for folding, so CRLF and bare LF texts give the same lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A continuation with nothing before it has no line to join and is kept as a line of its
        // own.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
    }
    // Blank lines at the end are dropped, so texts that differ only in their closing line breaks
    // compare equal.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The lines outside the properties a rename by this program may change.
std::vector<std::string> outsideRename(const std::string& text)
{
    std::vector<std::string> kept;
    for (const std::string& line : unfoldedLines(text)) {
        // The name ends at the first ':' or ';', so parameters do not hide a property:
        // "DUE;TZID=Europe/Berlin:2024..." gives "DUE". A line with neither character is its own
        // name and is kept.
        const std::string name = line.substr(0, line.find_first_of(":;"));
        if (name != "SUMMARY" && name != "SEQUENCE" && name != "LAST-MODIFIED" && name != "DTSTAMP")
            kept.push_back(line);
    }
    return kept;
}

// The other client: vdirsyncer between the calendar and a folder, todoman over that folder.
class Peer
{
public:
    // `calendar` must already exist on the server, since the constructor ends by running
    // vdirsyncer's discover against it.
    Peer(const std::filesystem::path& dir, const std::string& calendar, const std::string& user) : m_dir(dir)
    {
        // With collections = null the folder and the URL are themselves the two ends of the pair,
        // with no search for collections below them. No conflict_resolution is set, so an item
        // changed on both ends makes vdirsyncer fail, and run() reports that, instead of one end
        // winning silently.
        writeBytes(m_dir / "vdirsyncer", "[general]\nstatus_path = \"" + (m_dir / "status").string() +
                                             "/\"\n\n"
                                             "[pair shared]\na = \"here\"\nb = \"server\"\ncollections = null\n\n"
                                             "[storage here]\ntype = \"filesystem\"\npath = \"" +
                                             folder().string() +
                                             "/\"\nfileext = \".ics\"\n\n"
                                             "[storage server]\ntype = \"caldav\"\nurl = \"" +
                                             calendar + "\"\nusername = \"" + user + "\"\npassword = \"" +
                                             tamsel::testing::RadicaleServer::kPassword + "\"\n");
        writeBytes(m_dir / "todoman.py", "path = \"" + (m_dir / "vdir").string() +
                                             "/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                                             "default_list = \"list\"\n");
        // The folder has to be there before discover looks at both ends, and discover has to run
        // before the first sync, because vdirsyncer refuses to sync a pair it has not discovered.
        std::filesystem::create_directories(folder());
        run("/usr/bin/vdirsyncer", {"-c", (m_dir / "vdirsyncer").string(), "discover"});
    }
    std::filesystem::path folder() const { return m_dir / "vdir" / "list"; }
    void sync() { run("/usr/bin/vdirsyncer", {"-c", (m_dir / "vdirsyncer").string(), "sync"}); }
    std::string todo(std::vector<std::string> args, const std::string& input = {})
    {
        args.insert(args.begin(), {"-c", (m_dir / "todoman.py").string()});
        // todoman sets the locale the environment names; the tests' en_US may not be installed.
        const char* was = std::getenv("LC_ALL");
        // The value is copied before setenv, which may invalidate the pointer getenv returned.
        // After that `was` serves only to tell a variable that was unset from one that was empty,
        // so that each is restored as it was.
        const std::string saved = was ? was : "";
        ::setenv("LC_ALL", "C.UTF-8", 1);
        std::string out = run("/usr/bin/todoman", args, input);
        if (was)
            ::setenv("LC_ALL", saved.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        return out;
    }
    // todoman's number of the task with this summary.
    std::string idOf(const std::string& summary)
    {
        // "--status ANY" lists completed tasks too. The number is looked up by the summary the
        // peer holds now, so after a rename by this program the peer must sync before the new name
        // can be found.
        const nlohmann::json tasks = nlohmann::json::parse(todo({"--porcelain", "list", "--status", "ANY"}));
        for (const auto& t : tasks)
            if (t.at("summary") == summary)
                return std::to_string(t.at("id").get<int>());
        ADD_FAILURE() << "the peer has no task \"" << summary << "\"";
        return "0";
    }
    // The peer's copy of the task with this UID ("" when it has none).
    std::string fileOf(const std::string& uid)
    {
        // The search goes by content, so the test need not know what file names vdirsyncer picks.
        // The text comes back as stored, with its folding and line breaks.
        for (const auto& entry : std::filesystem::directory_iterator(folder())) {
            const std::string text = readBytes(entry.path());
            if (text.find("UID:" + uid) != std::string::npos)
                return text;
        }
        return {};
    }

private:
    // Uses EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
    // returns a value. A failed program therefore marks the test as failed, but its output is
    // still handed back.
    std::string run(const std::string& program, const std::vector<std::string>& args, const std::string& input = {})
    {
        auto r = runProgram(program, args, input);
        EXPECT_EQ(r.status, 0) << program << ": " << r.out << r.err;
        return r.out;
    }
    std::filesystem::path m_dir;
};

// Runs each test below once per Server value. The calendar, the peer and the task file are set up
// anew for each test, and only the server processes are shared.
class CalDavSharingTest : public ::testing::TestWithParam<Server>
{
protected:
    static void SetUpTestSuite() { sharingServers = std::make_unique<SharingServers>(); }
    static void TearDownTestSuite() { sharingServers.reset(); }

    void SetUp() override
    {
        // Comes before anything that uses the environment's directories or settings, so that
        // nothing from an earlier test in the same process carries over.
        tamsel::testing::resetEnvironment();
        CalDavDatabase::forgetListings();
        // Counts across both parameters within one process, which keeps calendar names apart on a
        // server that several tests share: the third test to run gets "shared-3/".
        static int made = 0;
        const bool radicale = GetParam() == Server::Radicale;
        if (radicale && !sharingServers->radicale)
            sharingServers->radicale = std::make_unique<tamsel::testing::RadicaleServer>();
        if (!radicale && !sharingServers->xandikos)
            sharingServers->xandikos = std::make_unique<tamsel::testing::XandikosServer>();
        const std::string address =
            radicale ? sharingServers->radicale->address() : sharingServers->xandikos->address();
        user = radicale ? tamsel::testing::RadicaleServer::kUser : tamsel::testing::XandikosServer::kUser;
        // The two servers keep calendars in different places: Radicale below a folder named after
        // the user, Xandikos below its own fixed path.
        calendar = address + (radicale ? std::string(user) + "/" : tamsel::testing::XandikosServer::kCalendars) +
                   "shared-" + std::to_string(++made) + "/";
        // The calendar accepts only VTODO components. It must exist before the peer is built; if
        // the server answers anything but 201, the fatal assertion leaves SetUp and the test body
        // does not run.
        const HttpResponse made201 = davRequest(
            "MKCALENDAR", calendar,
            "<?xml version=\"1.0\"?><c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set>"
            "<d:prop><d:displayname>Shared</d:displayname><c:supported-calendar-component-set><c:comp name=\"VTODO\"/>"
            "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>",
            {"Content-Type: application/xml; charset=utf-8"});
        ASSERT_EQ(made201.status, 201) << made201.body;

        // The program reads its backend, server, user and calendar from these settings, while the
        // password reaches it through an environment variable. The peer gets the same calendar and
        // user through its constructor.
        auto& s = platform::settings();
        s.setString(kCloudBackendKey, kBackendCalDav);
        s.setString(kCalDavServerKey, address);
        s.setString(kCalDavUserKey, user);
        s.setString(kCalDavCalendarKey, calendar);
        ::setenv(kCalDavPasswordVariable, tamsel::testing::RadicaleServer::kPassword, 1);
        peer = std::make_unique<Peer>(tamsel::testing::environment().home / "peer", calendar, user);
        TaskManager empty;
        // Starts the program with a list that exists and is empty, so the tasks a test counts are
        // its own.
        ASSERT_TRUE(TaskFile(taskFile()).writeTaskFile(empty));
    }
    // Keeps the password out of the environment of later tests in the same process.
    void TearDown() override { ::unsetenv(kCalDavPasswordVariable); }

    static std::filesystem::path taskFile() { return tamsel::testing::environment().documents / "tamsellist.txt"; }
    static std::vector<task> readList()
    {
        // Reads the file into a store of its own and not into taskManager(), so the result is what
        // the program saved to disk and leaves no tasks behind in the shared store.
        TaskManager store;
        TaskFile file(taskFile());
        file.loadTaskFile(file.readTaskFile(), store);
        return store.fullList().toVector();
    }
    static std::optional<task> taskNamed(const std::string& name)
    {
        // The name must match exactly, so looking up an old name after a rename gives nullopt.
        for (const task& t : readList())
            if (t.name == name)
                return t;
        return std::nullopt;
    }
    // tamsel-cli, which must exit with `status`; its standard output.
    static std::string cli(const std::vector<std::string>& args, int status = 0)
    {
        // A wrong exit status is recorded without ending the test. `args` needs at least one
        // entry, because the failure message reads args[0].
        auto r = runCli(args);
        EXPECT_EQ(r.status, status) << "tamsel-cli " << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": "
                                    << r.out << r.err;
        return r.out;
    }
    std::string add(const std::string& name)
    {
        std::string key = cli({"add", "--name", name});
        // Cuts the trailing line breaks from the printed key. If nothing else was printed,
        // find_last_not_of gives npos, adding 1 wraps to 0 and the key becomes empty. The tests
        // also use this key as the task's UID on the server.
        key.erase(key.find_last_not_of('\n') + 1);
        return key;
    }
    // Every resource of the calendar with its ETag.
    std::map<std::string, std::string> etags() const
    {
        // "Depth: 1" asks for the calendar and its direct members, and only the ETag is requested,
        // so no task text is transferred.
        const HttpResponse r =
            davRequest("PROPFIND", calendar, "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/></d:prop></d:propfind>",
                       {"Depth: 1", "Content-Type: application/xml; charset=utf-8"});
        std::map<std::string, std::string> out;
        // Accepts any namespace prefix, as in "<d:href>" or "<href>". Asking for ".ics" passes
        // over the entry for the calendar itself. Since '.' does not match a line break, an
        // address and its ETag must stand on the same line of the answer.
        const std::regex response("<[^>]*href>([^<]*\\.ics)</[^>]*href>.*?<[^>]*getetag>([^<]*)<");
        for (std::sregex_iterator it(r.body.begin(), r.body.end(), response), end; it != end; ++it)
            out[(*it)[1]] = (*it)[2];
        return out;
    }
    // The server's text of the task with this UID.
    std::string serverText(const std::string& uid) const
    {
        // Fetches the resources one by one until the UID turns up, as the resource's address need
        // not contain it. An empty result means that the server has no such task, which the
        // deletion test relies on.
        for (const auto& [href, etag] : etags()) {
            const HttpResponse r = davRequest("GET", resolveAddress(calendar, href));
            if (r.body.find("UID:" + uid) != std::string::npos)
                return r.body;
        }
        return {};
    }

    std::string user;
    std::string calendar;
    std::unique_ptr<Peer> peer;
};

// Combines a time zone, a weekly rule, an alarm, a location and a private X- property, so that a
// loss of any of them shows in the comparison. The dates agree with the rule: 8 January 2024 is a
// Monday, as BYDAY=MO asks.
constexpr const char* kPeerTask = "BEGIN:VCALENDAR\r\n"
                                  "VERSION:2.0\r\n"
                                  "PRODID:-//Peer//Peer 1.0//EN\r\n"
                                  "BEGIN:VTIMEZONE\r\n"
                                  "TZID:Europe/Berlin\r\n"
                                  "BEGIN:STANDARD\r\n"
                                  "DTSTART:19701025T030000\r\n"
                                  "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
                                  "TZOFFSETFROM:+0200\r\n"
                                  "TZOFFSETTO:+0100\r\n"
                                  "END:STANDARD\r\n"
                                  "BEGIN:DAYLIGHT\r\n"
                                  "DTSTART:19700329T020000\r\n"
                                  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                                  "TZOFFSETFROM:+0100\r\n"
                                  "TZOFFSETTO:+0200\r\n"
                                  "END:DAYLIGHT\r\n"
                                  "END:VTIMEZONE\r\n"
                                  "BEGIN:VTODO\r\n"
                                  "UID:peer-weekly-review\r\n"
                                  "DTSTAMP:20240101T090000Z\r\n"
                                  "SUMMARY:Weekly review\r\n"
                                  "DTSTART;TZID=Europe/Berlin:20240108T090000\r\n"
                                  "DUE;TZID=Europe/Berlin:20240108T100000\r\n"
                                  "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n"
                                  "CATEGORIES:work,planning\r\n"
                                  "LOCATION:Room 4\r\n"
                                  "PRIORITY:4\r\n"
                                  "X-PEER-COLOUR:teal\r\n"
                                  "BEGIN:VALARM\r\n"
                                  "ACTION:DISPLAY\r\n"
                                  "DESCRIPTION:Review\r\n"
                                  "TRIGGER:-PT15M\r\n"
                                  "END:VALARM\r\n"
                                  "END:VTODO\r\n"
                                  "END:VCALENDAR\r\n";

// What another client wrote and this program has no field for comes back as the server held it when
// this program renames the task; a push with nothing changed writes nothing.
TEST_P(CalDavSharingTest, PeerTaskKeepsEverythingButTheRenameThroughPullEditPush)
{
    writeBytes(peer->folder() / "peer-weekly-review.ics", kPeerTask);
    peer->sync();
    cli({"cloud", "pull"});
    const std::optional<task> pulled = taskNamed("Weekly review");
    ASSERT_TRUE(pulled);
    // The reference is the server's own copy and not kPeerTask, because a server may store the
    // text in a different form.
    const std::string before = serverText("peer-weekly-review");
    // Guards the comparison below: had the task not been found, two empty texts would compare
    // equal and the test would pass for nothing.
    ASSERT_NE(before.find("RRULE:FREQ=WEEKLY"), std::string::npos) << before;

    // The comma in the new name is deliberate: iCalendar text must escape it, so the server has to
    // hold "\\,".
    cli({"edit", pulled->key, "--name", "Weekly review, renamed here"});
    const std::string pushed = cli({"cloud", "push"});
    EXPECT_NE(pushed.find("0 received, 1 sent, 0 deleted, 0 conflicts"), std::string::npos) << pushed;
    const std::string after = serverText("peer-weekly-review");
    EXPECT_EQ(outsideRename(after), outsideRename(before)) << "before:\n" << before << "after:\n" << after;
    EXPECT_NE(after.find("SUMMARY:Weekly review\\, renamed here"), std::string::npos) << after;

    // Nothing changed since: nothing is written (no ETag changes), and the peer still has it all.
    const auto etagsBefore = etags();
    const std::string again = cli({"cloud", "push"});
    EXPECT_NE(again.find("0 received, 0 sent, 0 deleted, 0 conflicts"), std::string::npos) << again;
    // Comparing the whole maps also catches a resource that was added or removed, not just one
    // that was rewritten.
    EXPECT_EQ(etags(), etagsBefore);
    peer->sync();
    const std::string peerCopy = peer->fileOf("peer-weekly-review");
    for (const char* kept : {"RRULE:FREQ=WEEKLY", "BEGIN:VALARM", "TZID=Europe/Berlin", "CATEGORIES:work"})
        EXPECT_NE(peerCopy.find(kept), std::string::npos) << kept << " in\n" << peerCopy;
}

// The two clients change different fields of a task: both changes are kept on both sides. They change
// the same field: the sync names the task and field, exits 1 and leaves both versions.
TEST_P(CalDavSharingTest, EditsOfDifferentFieldsMergeAndOfTheSameFieldConflict)
{
    const std::string key = add("Shared task");
    // Both clients sync once before any edit, which gives them a common version for later changes
    // to be measured against.
    cli({"cloud", "sync"});
    peer->sync();

    peer->todo({"edit", peer->idOf("Shared task"), "--priority", "high"});
    peer->sync();
    const std::string peerText = peer->fileOf(key);
    const std::size_t at = peerText.find("PRIORITY:");
    ASSERT_NE(at, std::string::npos) << peerText;
    const std::string peerPriority = peerText.substr(at, peerText.find_first_of("\r\n", at) - at);
    cli({"edit", key, "--name", "Shared task, renamed here"});
    const std::string merged = cli({"cloud", "sync"});
    // One task counts on both sides here: its priority is received and its new name is sent in the
    // same run.
    EXPECT_NE(merged.find("1 received, 1 sent, 0 deleted, 0 conflicts"), std::string::npos) << merged;
    const std::string onServer = serverText(key);
    EXPECT_NE(onServer.find("SUMMARY:Shared task\\, renamed here"), std::string::npos) << onServer;
    // The line break is part of the search, so "PRIORITY:1" would not be found in "PRIORITY:10".
    EXPECT_NE(onServer.find(peerPriority + "\r\n"), std::string::npos) << peerPriority << " in\n" << onServer;
    const std::optional<task> here = taskNamed("Shared task, renamed here");
    ASSERT_TRUE(here);
    EXPECT_GE(here->priority, 2); // High

    // The peer needs the merged version first: idOf looks for the new name, and the due date must
    // be set on top of the rename so that only this field is in dispute.
    peer->sync();
    peer->todo({"edit", peer->idOf("Shared task, renamed here"), "--due", "2031-03-01 10:00"});
    peer->sync();
    // The years differ on purpose: 2031 is the peer's date and 2030 the one set here, so finding
    // the year shows whose version a side holds.
    cli({"edit", key, "--due", "2030-06-01"});
    const std::string conflict = cli({"cloud", "sync"}, 1);
    EXPECT_NE(conflict.find("1 conflict"), std::string::npos) << conflict;
    EXPECT_NE(conflict.find("\"Shared task, renamed here\" (" + key + ") was changed here and on the server: due"),
              std::string::npos)
        << conflict;
    EXPECT_NE(serverText(key).find("2031"), std::string::npos) << serverText(key);
    const std::optional<task> kept = taskNamed("Shared task, renamed here");
    ASSERT_TRUE(kept);
    // Compares whole days, because the edit gave a date without a time.
    EXPECT_EQ(platform::calendar().startOfDay(kept->due), platform::calendar().make(2030, 6, 1, 0, 0, 0));
    // Still a conflict on the next run: nothing was settled behind the user's back.
    cli({"cloud", "sync"}, 1);
    // A change here after the conflict is the answer: it wins that field, the rest stays merged.
    cli({"edit", key, "--due", "2030-07-01"});
    // Nothing is received, since the peer's date was already seen in the conflict and the newer
    // edit here replaces it.
    const std::string settled = cli({"cloud", "sync"});
    EXPECT_NE(settled.find("0 received, 1 sent, 0 deleted, 0 conflicts"), std::string::npos) << settled;
    const std::string answered = serverText(key);
    // The search stops after the date, so the time of day the program writes for a date alone does
    // not matter.
    EXPECT_NE(answered.find("DUE;VALUE=DATE-TIME:20300701"), std::string::npos) << answered;
    EXPECT_NE(answered.find(peerPriority + "\r\n"), std::string::npos) << answered;
}

// Deletions go both ways; a deletion against an edit keeps the edited task, and tamsel-cli delete
// refuses a task another client changed since the last sync.
TEST_P(CalDavSharingTest, DeletionsGoBothWaysAndNeverOverAnEdit)
{
    // One task for each case: deleted by the peer, deleted here, edited by the peer while a
    // deletion is tried here, and edited here after the peer deleted it.
    const std::string goneThere = add("Deleted by the peer");
    const std::string goneHere = add("Deleted here");
    const std::string editedThere = add("Edited by the peer");
    const std::string editedHere = add("Edited here");
    cli({"cloud", "sync"});
    peer->sync();

    peer->todo({"delete", "--yes", peer->idOf("Deleted by the peer")});
    peer->todo({"delete", "--yes", peer->idOf("Edited here")});
    peer->todo({"edit", peer->idOf("Edited by the peer"), "--due", "2031-01-01 10:00"});
    // Puts the peer's changes on the server while the program still knows only the state of its
    // last sync, which is what makes the next commands meet a conflict.
    peer->sync();

    cli({"delete", goneHere});
    // Calls runCli directly because the test needs the error output, which cli() does not return.
    const auto refused = runCli({"delete", editedThere});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("changed on the server by another client since the last sync"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(taskNamed("Edited by the peer"));
    cli({"edit", editedHere, "--desc", "changed here"});

    const std::string synced = cli({"cloud", "sync"});
    EXPECT_NE(synced.find("\"Edited here\" was changed here and deleted on the server: it is kept and sent again"),
              std::string::npos)
        << synced;
    EXPECT_FALSE(taskNamed("Deleted by the peer"));
    EXPECT_TRUE(taskNamed("Edited here"));
    EXPECT_NE(serverText(editedHere).find("changed here"), std::string::npos);
    EXPECT_EQ(serverText(goneThere), "");
    EXPECT_EQ(serverText(goneHere), "");
    EXPECT_NE(serverText(editedThere).find("2031"), std::string::npos);

    // The sync's deletion is one change, taken back by undo.
    cli({"undo"});
    EXPECT_TRUE(taskNamed("Deleted by the peer"));

    peer->sync();
    EXPECT_EQ(peer->fileOf(goneHere), "");
    EXPECT_NE(peer->fileOf(editedHere), "");

    // An empty list (a file put aside, say) deletes nothing on the server: the sync takes the tasks back.
    const auto onServer = etags();
    TaskManager empty;
    ASSERT_TRUE(TaskFile(taskFile()).writeTaskFile(empty));
    const std::string refilled = cli({"cloud", "sync"});
    EXPECT_NE(refilled.find("The task list is empty: no task was deleted on the server"), std::string::npos)
        << refilled;
    // Unchanged ETags show that nothing was deleted or rewritten. Two tasks are left on the
    // server, the one the peer edited and the one edited here, and the refilled list must have the
    // same number.
    EXPECT_EQ(etags(), onServer);
    EXPECT_EQ(readList().size(), onServer.size());
    EXPECT_TRUE(taskNamed("Edited by the peer"));
}

// A sync with nothing changed costs at most two requests, also in a fresh process that has only the
// remembered state; a state that cannot be read costs a full listing and loses nothing.
TEST_P(CalDavSharingTest, ASyncWithNothingChangedAsksTwiceAtMost)
{
    add("One");
    add("Two");
    ::umask(0);
    // Under umask 0 a new file keeps every permission bit it was created with, so the owner-only
    // modes checked below can come only from the program and not from the caller's umask.
    cli({"cloud", "sync"});
    ::umask(022);
    const auto etagsBefore = etags();
    // The state names every task and the server: the owner's alone, whatever the umask.
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(CalDavSyncState::defaultFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(CalDavSyncState::defaultFile().parent_path()).permissions(), fs::perms::owner_all);

    // From here the sync runs inside the test process, on the shared store, so that the database
    // object can be asked how many requests it made.
    TaskManager& store = taskManager();
    TaskFile file(taskFile());
    file.loadTaskFile(file.readTaskFile(), store);
    auto database = std::make_shared<CalDavDatabase>(calDavSettings(), tamsel::testing::RadicaleServer::kPassword);
    CloudSync sync(store, database);
    // Must be set before the sync starts: this is the state the command-line sync left, and it is
    // what allows the run to stay within two requests.
    sync.setSyncStateFile(CalDavSyncState::defaultFile());
    ASSERT_TRUE(tamsel::testing::runToCompletion([&](auto done) { sync.twoWaySync(done); }, 30.0));
    EXPECT_LE(database->requestCount(), 2);
    EXPECT_EQ(sync.lastReport().sent, 0u);
    EXPECT_EQ(etags(), etagsBefore);

    // Overwrites the state with unreadable content. The run that follows has no limit on its
    // requests, but must still send and receive nothing, keep both tasks and leave the ETags
    // alone.
    writeBytes(CalDavSyncState::defaultFile(), "not a database");
    auto fresh = std::make_shared<CalDavDatabase>(calDavSettings(), tamsel::testing::RadicaleServer::kPassword);
    CloudSync again(store, fresh);
    ASSERT_TRUE(tamsel::testing::runToCompletion([&](auto done) { again.twoWaySync(done); }, 30.0));
    EXPECT_EQ(again.lastReport().sent, 0u);
    EXPECT_EQ(again.lastReport().received, 0u);
    EXPECT_EQ(store.fullList().size(), 2u);
    EXPECT_EQ(etags(), etagsBefore);
}

// The names returned here become the last part of each test's name, as in
// "Servers/CalDavSharingTest.<test>/Xandikos". GoogleTest requires them to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Servers, CalDavSharingTest, ::testing::Values(Server::Radicale, Server::Xandikos),
                         [](const auto& info) { return info.param == Server::Radicale ? "Radicale" : "Xandikos"; });

} // namespace
} // namespace tamsel::cloud
