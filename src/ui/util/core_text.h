// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsel {
struct Change;
namespace platform {
struct Message;
}
} // namespace tamsel

namespace tamsel::ui {

/// A text the core wrote (in English) as the window shows it: one of the core's fixed messages (the
/// store's `lastMessage` after a cloud run, a refusal's reason) in the user's language, any other
/// text (one composed with names, numbers or paths) unchanged.
QString coreText(const std::string& text);

/// A message the core composed, in the user's language: its pattern translated (English when the
/// translation lacks it), each argument put in as the same kind of text, literals as they are.
QString messageText(const platform::Message& message);

/// A reason the core gave both ways, as its English `why` and as the message it was made from: the
/// message translated while it still gives `why`, else `why` as `coreText` shows it.
QString reasonText(const std::string& why, const platform::Message& reason);

/// Whether `text` is one of the fixed messages `coreText` translates.
bool isFixedCoreText(std::string_view text);

/// The title of the task table's column at this position (`kTaskColumns`) in the user's language.
QString columnTitle(std::size_t column);

/// A change as the window names it in Edit > Undo and in refusals: its kind and the task's name
/// ("Close “Call back”"), the same words as `Change::describe` in English.
QString changeText(const Change& change);

} // namespace tamsel::ui
