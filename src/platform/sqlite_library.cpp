// SPDX-License-Identifier: GPL-3.0-or-later
// SQLite, loaded when a database is first opened rather than when the program starts.
//
// Only the contact store and the cloud's local copies keep a database; the task commands never
// open one, yet resolving libsqlite3 at start-up was part of every command's time. The program is
// therefore not linked with it: this file defines the SQLite functions that code calls, and each
// opens libsqlite3 (once, for the whole process) and calls the library's own function of the same
// name. The callers keep using <sqlite3.h> as they would with the library linked.
//
// When libsqlite3 cannot be opened no database opens (SQLITE_CANTOPEN, no handle) and the
// reason reads that SQLite is missing, so every store reports an error and nothing stops. The
// other functions are then only ever handed null handles and answer as SQLite does for those.
//
// The definitions are hidden: they serve this program's own code only and are never exported,
// so a library that brings its own SQLite into the process (the window's toolkit might) keeps
// calling that directly.

// First, so that the C and thread headers it brings keep their default visibility.
#include "platform/shared_library.h"

#pragma GCC visibility push(hidden)
#include <sqlite3.h>
#pragma GCC visibility pop

namespace {

constinit tamsel::platform::OnDemandLibrary& theLibrary =
    tamsel::platform::onDemandLibraries[static_cast<int>(tamsel::platform::Library::Sqlite)];

constexpr const char* kMissing = "SQLite could not be loaded";

} // namespace

#pragma GCC visibility push(hidden)
extern "C" {

int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs)
{
    TAMSEL_LIBRARY_FIND(theLibrary, sqlite3_open_v2);
    if (!real) {
        if (db)
            *db = nullptr;
        return SQLITE_CANTOPEN;
    }
    return real(filename, db, flags, vfs);
}

int sqlite3_close(sqlite3* db)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_close, SQLITE_OK, db);
}

int sqlite3_close_v2(sqlite3* db)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_close_v2, SQLITE_OK, db);
}

const char* sqlite3_errmsg(sqlite3* db)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_errmsg, kMissing, db);
}

const char* sqlite3_errstr(int code)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_errstr, kMissing, code);
}

int sqlite3_extended_errcode(sqlite3* db)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_extended_errcode, SQLITE_CANTOPEN, db);
}

int sqlite3_extended_result_codes(sqlite3* db, int on)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_extended_result_codes, SQLITE_MISUSE, db, on);
}

int sqlite3_busy_timeout(sqlite3* db, int ms)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_busy_timeout, SQLITE_MISUSE, db, ms);
}

int sqlite3_db_readonly(sqlite3* db, const char* name)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_db_readonly, -1, db, name);
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* context,
                 char** errmsg)
{
    TAMSEL_LIBRARY_FIND(theLibrary, sqlite3_exec);
    if (!real) {
        if (errmsg)
            *errmsg = nullptr;
        return SQLITE_MISUSE;
    }
    return real(db, sql, callback, context, errmsg);
}

void sqlite3_free(void* memory)
{
    TAMSEL_LIBRARY_FIND(theLibrary, sqlite3_free);
    if (real)
        real(memory);
}

int sqlite3_changes(sqlite3* db)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_changes, 0, db);
}

sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_last_insert_rowid, 0, db);
}

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** statement, const char** tail)
{
    TAMSEL_LIBRARY_FIND(theLibrary, sqlite3_prepare_v2);
    if (!real) {
        if (statement)
            *statement = nullptr;
        if (tail)
            *tail = sql;
        return SQLITE_MISUSE;
    }
    return real(db, sql, bytes, statement, tail);
}

int sqlite3_step(sqlite3_stmt* statement)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_step, SQLITE_MISUSE, statement);
}

int sqlite3_reset(sqlite3_stmt* statement)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_reset, SQLITE_OK, statement);
}

int sqlite3_finalize(sqlite3_stmt* statement)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_finalize, SQLITE_OK, statement);
}

int sqlite3_clear_bindings(sqlite3_stmt* statement)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_clear_bindings, SQLITE_OK, statement);
}

int sqlite3_bind_int64(sqlite3_stmt* statement, int index, sqlite3_int64 value)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_bind_int64, SQLITE_MISUSE, statement, index, value);
}

int sqlite3_bind_null(sqlite3_stmt* statement, int index)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_bind_null, SQLITE_MISUSE, statement, index);
}

int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* text, int bytes, void (*release)(void*))
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_bind_text, SQLITE_MISUSE, statement, index, text, bytes, release);
}

int sqlite3_column_type(sqlite3_stmt* statement, int column)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_column_type, SQLITE_NULL, statement, column);
}

int sqlite3_column_bytes(sqlite3_stmt* statement, int column)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_column_bytes, 0, statement, column);
}

sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_column_int64, 0, statement, column);
}

const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column)
{
    TAMSEL_LIBRARY_CALL(theLibrary, sqlite3_column_text, nullptr, statement, column);
}

} // extern "C"
#pragma GCC visibility pop
