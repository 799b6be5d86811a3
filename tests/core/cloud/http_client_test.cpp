// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/http_client.h"
#include "cloud/listing_bound.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tamsel::cloud {
namespace {

using testing::LoopbackHttpServer;

// Tests which addresses count as one origin, how the HTTP client withholds requests from foreign
// origins and cuts off oversized answers, and when a paged listing is declared endless. Origin and
// size cases are tables fed to parameterized tests. The client tests run against loopback servers
// whose handlers write raw HTTP, so they can misbehave in ways a regular server would not; the
// listing tests need no server and call the bound directly.
struct OriginCase
{
    const char* a;
    const char* b;
    bool same;
};

class OriginTest : public ::testing::TestWithParam<OriginCase>
{
};

// Credentials are shared only by addresses of one scheme, host and port; a port left out is the
// scheme's own.
TEST_P(OriginTest, SameOnlyForOneSchemeHostAndPort)
{
    EXPECT_EQ(hasOrigin(GetParam().a, {GetParam().b}), GetParam().same) << GetParam().a << " " << GetParam().b;
}

// The false pairs mostly differ in one part: port, host spelling, address family or scheme. The
// longer host that begins with the expected one rules out prefix matching, and the pair with a
// user name checks that the host is read after the @. In the last pair two equal strings still do
// not match, because neither yields an origin.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OriginTest,
    ::testing::Values(OriginCase{"https://dav.example.com/a/", "https://DAV.example.com:443/b/c.ics?x=1", true},
                      OriginCase{"http://127.0.0.1/", "http://127.0.0.1:80/alice/", true},
                      OriginCase{"http://127.0.0.1:5232/", "http://127.0.0.1:5233/", false},
                      OriginCase{"http://127.0.0.1:5232/", "http://localhost:5232/", false},
                      OriginCase{"http://[::1]:5232/", "http://127.0.0.1:5232/", false},
                      OriginCase{"https://dav.example.com/", "http://dav.example.com/", false},
                      OriginCase{"https://dav.example.com/", "https://dav.example.com.evil.test/", false},
                      OriginCase{"https://dav.example.com/", "https://alice@other.example.com/", false},
                      OriginCase{"not an address", "not an address", false}));

TEST(OriginOf, SpellsThePortOut)
{
    // The host is lower-cased and the path dropped, so origins can be compared as plain text.
    EXPECT_EQ(originOf("https://Dav.Example.com/x/"), "https://dav.example.com:443");
    EXPECT_EQ(originOf("http://[::1]/"), "http://[::1]:80");
    // An address without scheme and host gives an empty string, which callers must not treat as an
    // origin that matches another empty one.
    EXPECT_EQ(originOf("/only/a/path"), "");
}

// Nothing at all reaches an address on another origin than the credentials' own.
TEST(HttpClientTest, CredentialsGoOnlyToTheirOrigin)
{
    LoopbackHttpServer other(
        [](const auto&, const auto& write) { write(LoopbackHttpServer::answer("200 OK", "", "hello")); });
    HttpClient http;
    HttpRequest request;
    request.url = other.address() + "/alice/";
    request.user = "alice";
    request.password = "secret";
    // Neither entry fits: the first has another port, the second the server's port under the name
    // localhost. Refusing the second shows that hosts are compared as written, not by what they
    // resolve to.
    request.credentialOrigins = {"http://127.0.0.1:1/", "http://localhost:" + std::to_string(other.port()) + "/"};
    HttpResponse refused = http.perform(request);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, kForeignAddress);
    // The message has to name the refused address for the user, but must not leak the password.
    EXPECT_NE(refused.error->message.find(other.address() + "/alice/"), std::string::npos) << refused.error->message;
    EXPECT_EQ(refused.error->message.find("secret"), std::string::npos);
    EXPECT_TRUE(other.requests().empty());

    // The same origin, spelled with its path and default-less port, gets them.
    request.credentialOrigins = {other.address() + "/somewhere/else"};
    HttpResponse sent = http.perform(request);
    EXPECT_FALSE(sent.error);
    EXPECT_EQ(sent.body, "hello");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].header("authorization"), "Basic YWxpY2U6c2VjcmV0");
}

// The name becomes the end of the test's name, so it must be unique and use only characters
// GoogleTest accepts there. A handler that writes without end has to stop once write returns
// false, or its server thread would never finish.
struct CapCase
{
    const char* name;
    LoopbackHttpServer::Handler handler;
};

class AnswerCapTest : public ::testing::TestWithParam<CapCase>
{
};

// An answer longer than the request's cap ends the transfer, says so and names the server; the
// connection is dropped well before the request's time-out.
TEST_P(AnswerCapTest, EndsTheTransferAtTheCap)
{
    LoopbackHttpServer server(GetParam().handler);
    HttpClient http;
    HttpRequest request;
    request.url = server.address() + "/";
    // This is 4,194,304 bytes, which body pieces of 64 KiB reach after 64 writes.
    request.maxAnswerBytes = std::size_t{4} << 20;
    // Far above the 5 seconds allowed below, so a pass cannot come from the time-out ending the
    // transfer.
    request.timeout = std::chrono::seconds(20);
    const auto start = std::chrono::steady_clock::now();
    HttpResponse r = http.perform(request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, kAnswerTooLarge);
    EXPECT_NE(r.error->message.find(originOf(server.address())), std::string::npos) << r.error->message;
    // A cut-off answer must not look usable: neither the bytes received so far nor the 200 status
    // is passed on.
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerCapTest,
                         ::testing::Values(CapCase{"EndlessChunkedBody",
                                                   [](const auto&, const auto& write) {
                                                       LoopbackHttpServer::endlessChunks(write, "200 OK", "",
                                                                                         std::string(64 * 1024, 'x'));
                                                   }},
                                           CapCase{"AnnouncedLongerThanTheCap",
                                                   [](const auto&, const auto& write) {
                                                       // The announced length alone exceeds the cap, so the
                                                       // client may stop at the header or while reading;
                                                       // the test accepts both.
                                                       write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n");
                                                       while (write(std::string(64 * 1024, 'x'))) {
                                                       }
                                                   }},
                                           CapCase{"EndlessHeader",
                                                   [](const auto&, const auto& write) {
                                                       if (!write("HTTP/1.1 200 OK\r\n"))
                                                           return;
                                                       // The blank line that ends the header never comes,
                                                       // so this passes only if header bytes are limited as
                                                       // well as body bytes.
                                                       for (long i = 0;
                                                            write("X-Field-" + std::to_string(i) + ": value\r\n");
                                                            ++i) {
                                                       }
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClientTest, AnAnswerJustUnderTheCapIsWhole)
{
    // One byte less than 1 MiB, that is 1,048,575 bytes. The request leaves maxAnswerBytes at its
    // default.
    const std::string body((std::size_t{1} << 20) - 1, 'y');
    LoopbackHttpServer server([&](const auto&, const auto& write) {
        LoopbackHttpServer::Write w = write;
        w("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
        // Sends 255 chunks of 4096 bytes and a last one of 4095, whose hexadecimal size lines read
        // 1000 and fff.
        for (std::size_t at = 0; at < body.size(); at += 4096) {
            const std::string piece = body.substr(at, 4096);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            w(size + piece + "\r\n");
        }
        // The zero-length chunk marks the end of the body; without it the client could not tell a
        // whole answer from a broken one.
        w("0\r\n\r\n");
    });
    HttpClient http;
    HttpRequest request;
    request.url = server.address() + "/";
    HttpResponse r = http.perform(request);
    EXPECT_FALSE(r.error) << r.error->message;
    EXPECT_EQ(r.body.size(), body.size());
}

TEST(ListingBoundTest, StopsOnARepeatedMarker)
{
    const std::string start = "token-0";
    ListingBound bound("http://127.0.0.1:9", ListingLimits{}, &start);
    const std::string a = "a", b = "b";
    EXPECT_FALSE(bound.nextPage(&a));
    EXPECT_FALSE(bound.nextPage(&b));
    // The repeat is of the marker before last, so comparing only with the previous page's marker
    // would miss this loop of two pages.
    auto again = bound.nextPage(&a);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, kEndlessListing);
    EXPECT_NE(again->message.find("http://127.0.0.1:9"), std::string::npos);
    EXPECT_TRUE(endsRun(*again));

    // The marker the listing began from counts as handed out.
    ListingBound fromStart("http://127.0.0.1:9", ListingLimits{}, &start);
    // Fails on the first page already, which covers a server that keeps handing back the marker it
    // was given.
    EXPECT_TRUE(fromStart.nextPage(&start));
}

TEST(ListingBoundTest, StopsAfterItsPagesOrItsTime)
{
    // A null marker leaves only the page and time limits in play. With a limit of 3, two calls
    // pass and the third reports the error; the minute keeps time from interfering.
    ListingBound pages("http://127.0.0.1:9", ListingLimits{3, std::chrono::minutes(1)});
    EXPECT_FALSE(pages.nextPage(nullptr));
    EXPECT_FALSE(pages.nextPage(nullptr));
    auto third = pages.nextPage(nullptr);
    ASSERT_TRUE(third);
    EXPECT_NE(third->message.find("after 3 pages"), std::string::npos) << third->message;

    // Here the page limit is out of reach, and the 60 ms sleep outlasts the 50 ms allowed.
    ListingBound time("http://127.0.0.1:9", ListingLimits{1000, std::chrono::milliseconds(50)});
    EXPECT_FALSE(time.nextPage(nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    auto late = time.nextPage(nullptr);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->code, kEndlessListing);
}

} // namespace
} // namespace tamsel::cloud
