#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace tamsel {
struct Change;
}

namespace tamsel::ui {

/// A text the core wrote (in English) as the window shows it: one of the core's fixed messages (the
/// store's `lastMessage` after a cloud run, a refusal's reason) in the user's language, any other
/// text (one composed with names, numbers or paths) unchanged.
QString coreText(const std::string& text);

/// Whether `text` is one of the fixed messages `coreText` translates.
bool isFixedCoreText(std::string_view text);

/// The title of the task table's column at this position (`kTaskColumns`) in the user's language.
QString columnTitle(std::size_t column);

/// A change as the window names it in Edit > Undo and in refusals: its kind and the task's name
/// ("Close “Call back”"), the same words as `Change::describe` in English.
QString changeText(const Change& change);

} // namespace tamsel::ui
