// libical, loaded when the first calendar text is read or written rather than when the program
// starts.
//
// Only the iCalendar import and export and the CalDAV backend read or write calendar data, yet
// libical was loaded and its symbols resolved at the start of every command. The program
// is therefore not linked with it: this file defines the libical functions that code calls, and
// each opens libical (once, for the whole process) and calls the library's own function of the
// same name. The callers keep using <libical/ical.h> as they would with the library linked.
//
// When libical cannot be opened nothing parses (no component, as for text that is no
// iCalendar) and no component or property is made, so every import, export and exchange fails
// with a reason and nothing stops. Times read as the null time, which every caller already
// treats as "no time".
//
// Several functions take or return struct icaltimetype by value; the pointers to the library's
// functions are declared with the prototypes of the header, so they are called as the library
// expects.
//
// The definitions are hidden: they serve this program's own code only and are never exported,
// so a library that brings its own libical into the process keeps calling that directly.

// First, so that the C and thread headers it brings keep their default visibility.
#include "platform/shared_library.h"

#pragma GCC visibility push(hidden)
#include <libical/ical.h>
#pragma GCC visibility pop

namespace {

constinit tamsel::platform::OnDemandLibrary& theLibrary =
    tamsel::platform::onDemandLibraries[static_cast<int>(tamsel::platform::Library::Ical)];

} // namespace

#pragma GCC visibility push(hidden)
extern "C" {

// Components.

icalcomponent* icalparser_parse_string(const char* text)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalparser_parse_string, nullptr, text);
}

icalcomponent* icalcomponent_new(icalcomponent_kind kind)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_new, nullptr, kind);
}

icalcomponent* icalcomponent_new_vcalendar(void)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_new_vcalendar, nullptr);
}

icalcomponent* icalcomponent_new_vtodo(void)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_new_vtodo, nullptr);
}

void icalcomponent_free(icalcomponent* component)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalcomponent_free, component);
}

char* icalcomponent_as_ical_string_r(icalcomponent* component)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_as_ical_string_r, nullptr, component);
}

void icalmemory_free_buffer(void* buffer)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalmemory_free_buffer, buffer);
}

icalcomponent_kind icalcomponent_isa(const icalcomponent* component)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_isa, ICAL_NO_COMPONENT, component);
}

icalcomponent* icalcomponent_get_parent(icalcomponent* component)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_get_parent, nullptr, component);
}

const char* icalcomponent_get_uid(icalcomponent* component)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_get_uid, nullptr, component);
}

icaltimezone* icalcomponent_get_timezone(icalcomponent* component, const char* tzid)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_get_timezone, nullptr, component, tzid);
}

void icalcomponent_add_component(icalcomponent* parent, icalcomponent* child)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalcomponent_add_component, parent, child);
}

void icalcomponent_remove_component(icalcomponent* parent, icalcomponent* child)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalcomponent_remove_component, parent, child);
}

icalcomponent* icalcomponent_get_first_component(icalcomponent* component, icalcomponent_kind kind)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_get_first_component, nullptr, component, kind);
}

icalcomponent* icalcomponent_get_next_component(icalcomponent* component, icalcomponent_kind kind)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_get_next_component, nullptr, component, kind);
}

void icalcomponent_add_property(icalcomponent* component, icalproperty* property)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalcomponent_add_property, component, property);
}

icalproperty* icalcomponent_get_first_property(icalcomponent* component, icalproperty_kind kind)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_get_first_property, nullptr, component, kind);
}

icalproperty* icalcomponent_get_next_property(icalcomponent* component, icalproperty_kind kind)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalcomponent_get_next_property, nullptr, component, kind);
}

// Properties, their parameters and values.

icalproperty* icalproperty_new_uid(const char* v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_uid, nullptr, v);
}

icalproperty* icalproperty_new_summary(const char* v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_summary, nullptr, v);
}

icalproperty* icalproperty_new_description(const char* v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_description, nullptr, v);
}

icalproperty* icalproperty_new_prodid(const char* v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_prodid, nullptr, v);
}

icalproperty* icalproperty_new_version(const char* v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_version, nullptr, v);
}

icalproperty* icalproperty_new_x(const char* v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_x, nullptr, v);
}

icalproperty* icalproperty_new_priority(int v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_priority, nullptr, v);
}

icalproperty* icalproperty_new_status(enum icalproperty_status v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_status, nullptr, v);
}

icalproperty* icalproperty_new_dtstamp(struct icaltimetype v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_dtstamp, nullptr, v);
}

icalproperty* icalproperty_new_dtstart(struct icaltimetype v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_dtstart, nullptr, v);
}

icalproperty* icalproperty_new_due(struct icaltimetype v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_due, nullptr, v);
}

void icalproperty_set_x(icalproperty* property, const char* v)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalproperty_set_x, property, v);
}

void icalproperty_set_x_name(icalproperty* property, const char* name)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalproperty_set_x_name, property, name);
}

const char* icalproperty_get_x(const icalproperty* property)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_x, nullptr, property);
}

const char* icalproperty_get_x_name(icalproperty* property)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_x_name, nullptr, property);
}

const char* icalproperty_get_xlicerror(const icalproperty* property)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_xlicerror, nullptr, property);
}

int icalproperty_get_priority(const icalproperty* property)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_priority, 0, property);
}

enum icalproperty_status icalproperty_get_status(const icalproperty* property)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_status, ICAL_STATUS_NONE, property);
}

icalvalue* icalproperty_get_value(const icalproperty* property)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_value, nullptr, property);
}

const char* icalproperty_kind_to_string(icalproperty_kind kind)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_kind_to_string, nullptr, kind);
}

icalparameter* icalproperty_get_first_parameter(icalproperty* property, icalparameter_kind kind)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_first_parameter, nullptr, property, kind);
}

const char* icalparameter_get_tzid(const icalparameter* parameter)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalparameter_get_tzid, nullptr, parameter);
}

const char* icalvalue_get_text(const icalvalue* value)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalvalue_get_text, nullptr, value);
}

struct icaltimetype icalvalue_get_datetime(const icalvalue* value)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalvalue_get_datetime, icaltimetype{}, value);
}

// Times and zones. The zeroed icaltimetype is libical's null time.

icaltimezone* icaltimezone_get_utc_timezone(void)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltimezone_get_utc_timezone, nullptr);
}

icaltimezone* icaltimezone_get_builtin_timezone(const char* location)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltimezone_get_builtin_timezone, nullptr, location);
}

struct icaltimetype icaltime_from_timet_with_zone(const time_t tm, const int is_date, const icaltimezone* zone)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltime_from_timet_with_zone, icaltimetype{}, tm, is_date, zone);
}

time_t icaltime_as_timet_with_zone(const struct icaltimetype tt, const icaltimezone* zone)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltime_as_timet_with_zone, 0, tt, zone);
}

int icaltime_is_null_time(const struct icaltimetype t)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltime_is_null_time, 1, t);
}

int icaltime_is_valid_time(const struct icaltimetype t)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltime_is_valid_time, 0, t);
}

int icaltime_is_date(const struct icaltimetype t)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltime_is_date, 0, t);
}

int icaltime_is_utc(const struct icaltimetype t)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icaltime_is_utc, 0, t);
}

// Recurrence rules. Without the library no rule parses (ICAL_NO_RECURRENCE) and no iterator is
// made, so a rule is refused with a reason rather than taken for "no rule".

struct icalrecurrencetype icalrecurrencetype_from_string(const char* str)
{
    icalrecurrencetype none{};
    none.freq = ICAL_NO_RECURRENCE;
    TAMSEL_LIBRARY_CALL(theLibrary, icalrecurrencetype_from_string, none, str);
}

char* icalrecurrencetype_as_string_r(struct icalrecurrencetype* recur)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalrecurrencetype_as_string_r, nullptr, recur);
}

enum icalrecurrencetype_weekday icalrecurrencetype_day_day_of_week(short day)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalrecurrencetype_day_day_of_week, ICAL_NO_WEEKDAY, day);
}

int icalrecurrencetype_day_position(short day)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalrecurrencetype_day_position, 0, day);
}

icalrecur_iterator* icalrecur_iterator_new(struct icalrecurrencetype rule, struct icaltimetype dtstart)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalrecur_iterator_new, nullptr, rule, dtstart);
}

struct icaltimetype icalrecur_iterator_next(icalrecur_iterator* iterator)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalrecur_iterator_next, icaltimetype{}, iterator);
}

void icalrecur_iterator_free(icalrecur_iterator* iterator)
{
    TAMSEL_LIBRARY_DO(theLibrary, icalrecur_iterator_free, iterator);
}

icalproperty* icalproperty_new_rrule(struct icalrecurrencetype v)
{
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_new_rrule, nullptr, v);
}

struct icalrecurrencetype icalproperty_get_rrule(const icalproperty* property)
{
    icalrecurrencetype none{};
    none.freq = ICAL_NO_RECURRENCE;
    TAMSEL_LIBRARY_CALL(theLibrary, icalproperty_get_rrule, none, property);
}

} // extern "C"
#pragma GCC visibility pop
