// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/message.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel::messaging {

/// What became of one request to the SMS gateway.
struct SmsAnswer
{
    bool transferred = false; ///< an HTTP answer arrived (whatever its status)
    long httpStatus = 0;
    std::string body;         ///< the answer's body when it is UTF-8 text
    std::string error;        ///< why no usable answer arrived (transport error, time-out, quitting)
    std::string errorCode;    ///< the gateway's own error code, when its answer names one
    std::string errorMessage; ///< the gateway's own error message

    /// The gateway took the message (an HTTP 2xx answer).
    bool accepted() const { return transferred && httpStatus >= 200 && httpStatus < 300; }
    /// One line for reports: "HTTP 201", "HTTP 400, error 21211: Invalid 'To' Phone Number",
    /// "no answer: Timeout was reached".
    std::string summary() const;
    /// `summary` as a message, for the window's translation.
    platform::Message summaryMessage() const;
};

/// Reads the gateway's error code and message from a Twilio answer body, XML (<RestException>) or
/// JSON ({"code", "message"}); leaves them empty when the body names none.
void parseGatewayError(SmsAnswer& answer);

/// One prepared request. The credentials go into an HTTP Basic authorization header, never the address.
struct SmsRequest
{
    std::string url;
    std::string user;
    std::string password;
    std::string body; ///< form-encoded
};

/// The HTTP client of the SMS gateway: libcurl on a loader thread of its own, so that a send returns
/// as soon as the request is handed over. Every request has a connect and an overall time-out.
/// Destroying the client (or `shutdown`) ends the requests still in flight at once; their completion
/// runs with an error, so no caller waits on an answer that will never come.
class SmsGateway
{
public:
    struct Options
    {
        std::chrono::milliseconds connectTimeout{60000};
        std::chrono::milliseconds totalTimeout{60000};
    };
    SmsGateway();
    explicit SmsGateway(Options options);
    ~SmsGateway();
    SmsGateway(const SmsGateway&) = delete;
    SmsGateway& operator=(const SmsGateway&) = delete;

    /// Starts the request; `done` runs once on the loader thread when it ends. After `shutdown`,
    /// `done` runs at once with an error.
    void start(SmsRequest request, std::function<void(const SmsAnswer&)> done);
    /// Ends every request in flight and the loader thread; idempotent.
    void shutdown();
    /// Requests started and not yet completed.
    std::size_t inFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// The process-wide gateway client, made on first use with the default time-outs.
std::shared_ptr<SmsGateway> smsGateway();
void setSmsGateway(std::shared_ptr<SmsGateway> gateway);

// --- pieces of the request ------------------------------------------------------------------------

/// Form encoding of one value: UTF-8 bytes, letters, digits and "-._*" kept, a space as "+",
/// everything else as %XX.
std::string formEncode(std::string_view value);
/// "From=...&To=...&Body=..." with each value form-encoded.
std::string smsFormBody(std::string_view from, std::string_view to, std::string_view body);

/// The request address for an account: gateway base + "/2010-04-01/Accounts/" + SID (one
/// percent-encoded path segment) + "/SMS/Messages". Nothing, with `why` set, when the base or the
/// SID cannot form a safe address: not http(s), credentials or a path in the base, plain http to
/// another machine, a SID that is not UTF-8 or is "." or "..".
std::optional<std::string> smsRequestUrl(std::string_view gatewayBase, std::string_view sid,
                                         std::string* why = nullptr);

/// The first 160 user-perceived characters of a message.
std::string cutMessage(std::string_view message);

/// Replaces every occurrence of `secret` (when not empty) with a mask, so that a text can be logged.
std::string redact(std::string text, std::string_view secret);

// --- sending --------------------------------------------------------------------------------------

/// Why no request address can be formed from the stored gateway address and account SID (see
/// `smsRequestUrl`); "" when one can.
std::string gatewayAddressProblem();

/// Throws platform::MissingLibrary when a library sending needs is not installed: libcurl always,
/// libsecret while the auth token is nowhere else but in the keyring.
void requireSendingLibraries();

/// Why no message can go out with the stored settings now: a missing library (see
/// `requireSendingLibraries`), the account's problem (see `accountProblem`), else the gateway
/// address's; "" when messages can be sent.
std::string sendingProblem();

/// What `sendSmsMessage` did with one message.
struct SmsSubmission
{
    bool started = false; ///< a request went to the gateway
    std::string to;       ///< the number it went to (the test number in test mode)
    std::string body;     ///< the text as sent (cut to 160 characters)
    std::string refusal;  ///< why nothing was sent, when nothing was
};

/// Sends one message to one number through the gateway, reading the settings afresh: the test
/// number replaces the recipient in test mode, the text is cut to 160 characters. Logs "Finished"
/// and "Response: " or "Error: " when the answer arrives, and also hands the answer to `onAnswer`
/// (on the loader thread). Returns after the configured pause, counted from the start of the request.
SmsSubmission sendSmsMessage(const std::string& message, const std::string& number,
                             std::function<void(const SmsAnswer&)> onAnswer = {});

/// Pauses the calling thread for a delay setting in milliseconds: negative values do not pause,
/// values beyond what a 32-bit microsecond count holds (4,294,967 ms) pause that long. Returns early
/// once `interruptPauses` was called.
void pauseAfterMessage(std::chrono::steady_clock::time_point started, std::int64_t delayMs);
/// Ends every pause now and makes later ones return at once (the program is quitting).
void interruptPauses();
/// Undoes `interruptPauses` (tests).
void resumePauses();
bool pausesInterrupted();

} // namespace tamsel::messaging
