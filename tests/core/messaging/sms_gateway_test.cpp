// SPDX-License-Identifier: GPL-3.0-or-later
#include "messaging/sms_gateway.h"

#include "messaging/messaging_settings.h"
#include "platform/services.h"
#include "support/test_environment.h"
#include "core/messaging/loopback_gateway.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>

namespace tamsel::messaging {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackGateway;

// Encodes the expected Authorization value independently of the code under test. Three bytes form
// 24 bits, which are read as four indexes of six bits: "Man" becomes "TWFu".
std::string base64(std::string_view in)
{
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as a sum because the size is unsigned: in.size() - 2 would wrap round for inputs
    // shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        // Without the casts, bytes above 127 could be negative where char is signed and would
        // spoil the higher bits.
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    // One byte is left over. It fills two characters and two signs of padding complete the group:
    // "M" becomes "TQ==".
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        // Two bytes are left over and fill three characters, so one sign of padding is enough:
        // "Ma" becomes "TWE=".
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return out;
}

// Gives each test a fresh gateway client, server and log. Tests with a silent server install a
// client with shorter limits, and TearDown shuts down whichever client is then installed.
class SmsGatewayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::resetEnvironment();
        resumePauses();
        setSmsGateway(std::make_shared<SmsGateway>(SmsGateway::Options{2000ms, 3000ms}));
        saveMessagingSettings({"AC123", "s3cret-token", "+15005550006", "", "+15550009999", "", true, false, 0});
        platform::settings().setString(kGatewayUrlKey, server.baseUrl());
    }
    void TearDown() override
    {
        smsGateway()->shutdown();
        setSmsGateway(nullptr);
    }

    /// Sends and waits for the answer.
    SmsAnswer sendAndWait(const std::string& text, const std::string& number)
    {
        std::promise<SmsAnswer> answer;
        auto future = answer.get_future();
        // The callback refers to the local promise, so this function must not return before the
        // answer is there; get() below ensures that. It suits messages that are really started,
        // since without an answer it would go on waiting.
        SmsSubmission s = sendSmsMessage(text, number, [&](const SmsAnswer& a) { answer.set_value(a); });
        EXPECT_TRUE(s.started) << s.refusal;
        EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
        return future.get();
    }

    LoopbackGateway server;
    testing::LogCapture log;
};

TEST_F(SmsGatewayTest, PostsTheThreeFormFieldsWithBasicAuthenticationToTheAccountPath)
{
    // Holds characters that have a meaning in a form body (&, + and %) as well as a four-byte
    // emoji and a two-byte letter, so missing or double encoding changes the result.
    const std::string text = "Fish & chips + 100% \xF0\x9F\x98\x80 caf\xC3\xA9";
    SmsAnswer answer = sendAndWait(text, "+15551234567");

    ASSERT_EQ(server.count(), 1u);
    const auto r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/2010-04-01/Accounts/AC123/SMS/Messages");
    EXPECT_EQ(r.authorization, "Basic " + base64("AC123:s3cret-token"));
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    // In a form body a space becomes a plus sign, so a real plus must be sent as %2B or the phone
    // numbers would lose theirs. Characters outside ASCII are encoded byte by byte in UTF-8.
    EXPECT_EQ(r.body, "From=%2B15005550006&To=%2B15551234567"
                      "&Body=Fish+%26+chips+%2B+100%25+%F0%9F%98%80+caf%C3%A9");
    EXPECT_EQ(r.param("Body"), text);
    EXPECT_EQ(r.param("From"), "+15005550006");

    EXPECT_TRUE(answer.accepted());
    EXPECT_EQ(answer.httpStatus, 201);
    EXPECT_EQ(log.countStartingWith("Finished"), 1u);
    EXPECT_EQ(log.countStartingWith("Response: <?xml"), 1u);
}

TEST_F(SmsGatewayTest, TestModeSendsEveryMessageToTheTestNumber)
{
    platform::settings().setBool(kOverwriteKey, true);
    for (const char* number : {"+15551234567", ""}) {
        SmsSubmission s = sendSmsMessage("hi", number);
        // The submission names the number really used, so redirection is visible before the
        // request arrives.
        EXPECT_EQ(s.to, "+15550009999");
    }
    ASSERT_TRUE(server.waitFor(2));
    for (const auto& r : server.requests())
        EXPECT_EQ(r.param("To"), "+15550009999") << r.body;

    // Outside test mode an absent number is still sent, as an empty "To".
    platform::settings().setBool(kOverwriteKey, false);
    sendSmsMessage("hi", "");
    ASSERT_TRUE(server.waitFor(3));
    // The first two requests had arrived before this one was sent, so index 2 is certainly the new
    // one.
    EXPECT_EQ(server.requests()[2].param("To"), "");
}

TEST_F(SmsGatewayTest, LongMessagesAreCutToTheirFirst160Characters)
{
    // "é" written as e and a combining accent: two code points, three bytes, one character.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "e\xCC\x81";
    std::string plain(200, 'x');
    for (const std::string& text : {accented, plain}) {
        SmsSubmission s = sendSmsMessage(text, "+1555");
        // The cut counts characters as a reader sees them, not bytes or code points. 160 accented
        // letters of three bytes each make 480 bytes, while 160 plain letters make 160.
        EXPECT_EQ(s.body, text.substr(0, 160 * (text == plain ? 1 : 3)));
    }
    ASSERT_TRUE(server.waitFor(2));
    // A set, because the two requests may arrive in either order.
    std::set<std::string> arrived;
    for (const auto& r : server.requests())
        arrived.insert(r.param("Body"));
    EXPECT_EQ(arrived, (std::set<std::string>{accented.substr(0, 480), std::string(160, 'x')}));
    EXPECT_EQ(cutMessage("short"), "short");
}

// Unencoded, the slashes would lead to another path and the question mark would start a query. A
// space becomes %20 here, not the plus sign used in the form body.
TEST_F(SmsGatewayTest, AnAccountSidIsOnePercentEncodedPathSegment)
{
    platform::settings().setString(kSidKey, "AC/../x y?");
    saveMessagingSettings({"AC/../x y?", "s3cret-token", "+15005550006", "", "", "", true, false, 0});
    platform::settings().setString(kGatewayUrlKey, server.baseUrl());
    sendAndWait("hi", "+1");
    EXPECT_EQ(server.requests().at(0).target, "/2010-04-01/Accounts/AC%2F..%2Fx%20y%3F/SMS/Messages");
}

TEST_F(SmsGatewayTest, SettingsThatCannotFormASafeAddressSendNothing)
{
    struct Case
    {
        std::string base;
        std::string sid;
    };
    // "." and ".." are refused because percent encoding leaves dots as they are, and a segment of
    // dots alone means a move within the path. Inside a longer segment, as in the test above, they
    // do no harm.
    const std::vector<Case> cases = {
        {server.baseUrl(), ".."},
        {server.baseUrl(), "."},
        {server.baseUrl(), "AC\n1"},
        {"ftp://127.0.0.1", "AC1"},
        {"http://user:pw@127.0.0.1", "AC1"},
        {"http://api.twilio.com", "AC1"}, // the secret would cross the network in the clear
        {server.baseUrl() + "/some/path", "AC1"},
        {"not an address", "AC1"},
    };
    for (const Case& c : cases) {
        platform::settings().setString(kGatewayUrlKey, c.base);
        platform::settings().setString(kSidKey, c.sid);
        SmsSubmission s = sendSmsMessage("hi", "+1");
        EXPECT_FALSE(s.started) << c.base << " " << c.sid;
        EXPECT_FALSE(s.refusal.empty());
        // The check that can be made without sending gives the same words as the refused message.
        EXPECT_EQ(gatewayAddressProblem(), s.refusal) << c.base << " " << c.sid;
    }
    // One line for each refused message; asking for the problem separately adds none.
    EXPECT_EQ(log.countStartingWith("SMS not sent: "), cases.size());
    // Allows a request sent by mistake to arrive before the count is taken.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.count(), 0u);

    // Twilio's own host over https, and loopback over http, are accepted.
    EXPECT_EQ(smsRequestUrl("https://api.twilio.com", "AC1"),
              "https://api.twilio.com/2010-04-01/Accounts/AC1/SMS/Messages");
    // The host is put in lower case and a final slash is dropped, so both spellings give the same
    // address.
    EXPECT_EQ(smsRequestUrl("https://API.twilio.com/", "AC1"),
              "https://api.twilio.com/2010-04-01/Accounts/AC1/SMS/Messages");
    EXPECT_TRUE(smsRequestUrl("http://localhost:8080", "AC1").has_value());
    // The settings file cannot hold broken UTF-8, but the address check refuses it all the same.
    EXPECT_FALSE(smsRequestUrl(server.baseUrl(), "AC\xFF\xFE").has_value());
}

// The pause takes place inside sendSmsMessage, which returns after it, so the time the call takes
// shows the pause. The answer is held back for 8 seconds, and each call must return in less than
// half of that.
TEST_F(SmsGatewayTest, PauseIsCountedFromTheStartOfTheRequestNotItsAnswer)
{
    server.setMode(LoopbackGateway::Mode::Slow);
    server.setSlowDelay(8000ms);

    platform::settings().setInt(kDelayKey, 0);
    auto t0 = std::chrono::steady_clock::now();
    sendSmsMessage("no pause", "+1");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 4000ms) << "a delay of 0 does not wait for the answer";

    platform::settings().setInt(kDelayKey, 300);
    t0 = std::chrono::steady_clock::now();
    sendSmsMessage("paced", "+1");
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 4000ms) << "the pause must not wait for the slow answer";

    // Negative delays do not pause.
    platform::settings().setInt(kDelayKey, -5000);
    t0 = std::chrono::steady_clock::now();
    sendSmsMessage("negative", "+1");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 4000ms);
}

TEST_F(SmsGatewayTest, ARefusalCarriesTheGatewaysCodeAndMessage)
{
    server.setMode(LoopbackGateway::Mode::Refuse);
    SmsAnswer a = sendAndWait("hi", "");
    // Transferred means that an HTTP answer came back, whatever its status. Acceptance is judged
    // separately, and 400 fails it.
    EXPECT_TRUE(a.transferred);
    EXPECT_FALSE(a.accepted());
    EXPECT_EQ(a.httpStatus, 400);
    EXPECT_EQ(a.errorCode, "21211");
    // The gap between the two spaces is where the empty number stands in the server's message.
    EXPECT_EQ(a.errorMessage, "The 'To' number  is not a valid phone number.");
    EXPECT_EQ(a.summary(), "HTTP 400, error 21211: The 'To' number  is not a valid phone number.");
    EXPECT_EQ(log.countStartingWith("Response: "), 1u) << "a refusal with a body is logged as a response";
}

// A gateway that sends the request on to another port is not followed there: the account's
// credentials reach only the gateway they were set for.
TEST_F(SmsGatewayTest, ARedirectIsNotFollowed)
{
    testing::LoopbackHttpServer other(
        [](const auto&, const auto& write) { write(testing::LoopbackHttpServer::answer("201 Created", "")); });
    testing::LoopbackHttpServer gateway([&](const auto&, const auto& write) {
        write(testing::LoopbackHttpServer::answer(
            "307 Temporary Redirect", "Location: " + other.address() + "/2010-04-01/Accounts/AC123/SMS/Messages\r\n"));
    });
    platform::settings().setString(kGatewayUrlKey, gateway.address());
    SmsAnswer a = sendAndWait("hi", "+15551234567");
    EXPECT_FALSE(a.accepted());
    EXPECT_EQ(a.httpStatus, 307);
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].header("authorization"), "Basic " + base64("AC123:s3cret-token"));
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(SmsGatewayTest, AGatewayThatNeverAnswersEndsInTheTimeOut)
{
    // Limits of half a second or less let the request fail quickly instead of after those of
    // SetUp.
    setSmsGateway(std::make_shared<SmsGateway>(SmsGateway::Options{500ms, 400ms}));
    server.setMode(LoopbackGateway::Mode::Never);
    const auto t0 = std::chrono::steady_clock::now();
    SmsAnswer a = sendAndWait("hi", "+1");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    EXPECT_FALSE(a.transferred);
    EXPECT_NE(a.error.find("Timeout"), std::string::npos) << a.error;
    // A failure without an answer is logged as an error, whereas a refusal is logged as a
    // response.
    EXPECT_EQ(log.countStartingWith("Error: "), 1u);
}

TEST_F(SmsGatewayTest, ShuttingDownEndsRequestsInFlightAtOnce)
{
    server.setMode(LoopbackGateway::Mode::Never);
    std::atomic<int> ended{0};
    // Sized in advance, so each callback writes to an element of its own and the vector never
    // moves. The counter is atomic because callbacks may run on another thread.
    std::vector<std::string> errors(3);
    for (int i = 0; i < 3; ++i)
        sendSmsMessage("hi", "+1", [&, i](const SmsAnswer& a) {
            errors[i] = a.error;
            ++ended;
        });
    // The requests must have reached the server, or the shutdown would not be tested on requests
    // in flight.
    ASSERT_TRUE(server.waitFor(3));
    const auto t0 = std::chrono::steady_clock::now();
    smsGateway()->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    // Read without another wait: shutdown() must not return before the callbacks have run, which
    // also matters because they refer to locals of this test.
    EXPECT_EQ(ended.load(), 3);
    for (const auto& e : errors)
        EXPECT_EQ(e, "the program is quitting");
    EXPECT_EQ(smsGateway()->inFlight(), 0u);

    // A message handed over after the shutdown ends at once the same way.
    std::string late;
    sendSmsMessage("late", "+1", [&](const SmsAnswer& a) { late = a.error; });
    // Read directly after the call, so the callback for a late message has to run before
    // sendSmsMessage returns.
    EXPECT_EQ(late, "the program is quitting");
}

TEST_F(SmsGatewayTest, TheSecretNeverReachesTheLogOrTheAnswer)
{
    // The server repeats the secret in its answer, which must be removed before the body reaches
    // the caller or the log.
    server.setAcceptBody("echo s3cret-token echo");
    SmsAnswer a = sendAndWait("hi", "+1");
    EXPECT_EQ(a.body.find("s3cret-token"), std::string::npos);
    // The second send takes the path of a failed request, where the text comes from the error
    // instead of a body.
    server.setMode(LoopbackGateway::Mode::Never);
    setSmsGateway(std::make_shared<SmsGateway>(SmsGateway::Options{500ms, 300ms}));
    sendAndWait("hi", "+1");
    // With an empty log the loop below would pass without checking anything.
    ASSERT_FALSE(log.all().empty());
    for (const auto& line : log.all()) {
        EXPECT_EQ(line.find("s3cret-token"), std::string::npos) << line;
        // Base64 can be decoded by anyone, so the encoded credentials count as the secret too.
        EXPECT_EQ(line.find(base64("AC123:s3cret-token")), std::string::npos) << line;
    }
}

TEST(GatewayErrorTest, ReadsTwilioErrorsFromXmlAndJson)
{
    struct Case
    {
        const char* body;
        const char* code;
        const char* message;
    };
    for (const Case& c : {
             // Entities in the XML are decoded, and a numeric code in JSON is returned as text.
             // Bodies without an error, including an empty one, leave both fields empty.
             Case{"<TwilioResponse><RestException><Code>20003</Code><Message>Authenticate &amp; retry</Message>"
                  "</RestException></TwilioResponse>",
                  "20003", "Authenticate & retry"},
             Case{R"({"code": 20429, "message": "Too Many Requests", "status": 429})", "20429", "Too Many Requests"},
             Case{R"({"sid": "SM1", "status": "queued"})", "", ""},
             Case{"<TwilioResponse><SMSMessage><Sid>SM1</Sid></SMSMessage></TwilioResponse>", "", ""},
             Case{"", "", ""},
         }) {
        SmsAnswer a;
        // Marks the answer as one that came back over HTTP, since no request is made here.
        a.transferred = true;
        a.body = c.body;
        parseGatewayError(a);
        EXPECT_EQ(a.errorCode, c.code) << c.body;
        EXPECT_EQ(a.errorMessage, c.message) << c.body;
    }
}

} // namespace
} // namespace tamsel::messaging
