/*
 * Keeps the table of check rules, each with a stable id, a severity, a one-line meaning, a small
 * example and a fix, and hands it out either whole or by id. Diagnostics carry one of these ids in
 * their rule field, so the table is what ties a reported problem to its explanation. The errors
 * stand first and the warnings after them, and a new rule joins its own severity group without
 * renaming any existing id. A compile-time check stops the build if a rule lacks any of its three
 * texts. Lookup by id is a plain scan of the same static array, so both entry points see one fixed
 * order.
 */
#include "compiler/check_rules.h"

namespace scenario {
namespace {

// Errors: what makes the builder record a code, or refuse to carry a text
// or a name. Warnings: what it accepts silently but is almost always a
// mistake. Append new rules to their severity; never rename an id.
constexpr CheckRule kRules[] = {
    {"route-length", Severity::kError, "route length above 1000000 m or below 0 (code 1)",
     "lunghezza percorso, 1200000", "give a route length of 0 to 1000000 m"},
    {"no-route-length", Severity::kError,
     "the general section has no route length row: nothing can be placed (code 25)",
     "[generale] without \"lunghezza percorso\"",
     "add a \"lunghezza percorso\" row to the general section"},
    {"no-general-section", Severity::kError,
     "the line description has no \"[generale]\" item (code 102)",
     "a text that starts with [curve]", "start the text with a \"[generale]\" row"},
    {"off-step", Severity::kError,
     "a position or length that must be a multiple of 50 (100 for a station length) is not "
     "(codes 2, 3, 4, 8, 9)",
     "stazione, 1025, ...", "move the position or length to the step the message names"},
    {"repetition-codes", Severity::kError,
     "the signal repetition key holds neither \"4\" nor \"9\" (code 5)",
     "ripetizione segnali, 1000, 5000",
     "write \"ripetizione segnali 4 codici\" or \"ripetizione segnali 9 codici\""},
    {"cell-taken", Severity::kError,
     "the object's cell already holds another object (codes 6, 7, 16 to 21)",
     "a signal at 250 m beside a speed board at 250 m",
     "move one of the two objects to a free cell"},
    {"outside-grid", Severity::kError,
     "the object or the cells it marks fall past the grid's end, the route length plus 7000 m "
     "(code 15)",
     "segnale, 30000, ... on a 20000 m route", "move the object back, or lengthen the route"},
    {"table-full", Severity::kError,
     "too many stations and text boards, or more than 80 montagna ranges (codes 10, 26)",
     "the 79th station", "use fewer stations and text boards, or at most 80 montagna ranges"},
    {"no-room-for-point", Severity::kError,
     "no free cell for a derived abbattimento point near a slow-down or signal (codes 11, 12, 13)",
     "three objects in the cells 250 to 350 m before a slow-down",
     "move the slow-down or signal, or the objects in the cells before it"},
    {"station-gap", Severity::kError,
     "a station area starts less than 350 m after the previous one ends (code 22)",
     "stations at 5000 and 5500, 400 m long",
     "move the station on, or shorten one of the two areas"},
    {"station-too-near-start", Severity::kError,
     "a station's stop marker would fall into cell 0 or 1 (code 24)", "stazione, 0, 4, 100, ...",
     "move the station further from the route's start"},
    {"bad-curve", Severity::kError,
     "a curve key without a class digit 1 to 6, or a line plan past 1000000 m (code 103)",
     "curvas, 950, 550",
     "give the curve key a class digit 1 to 6, or keep the line plan within 1000000 m"},
    {"read-failure", Severity::kError,
     "a value that cannot be read: not a whole number, out of its type's range, a row cut short "
     "by the end of the text, an unterminated quote (code 25)",
     "velocita, 12.5, 80",
     "write the value as a whole number within its type, and every value of the row"},
    {"reserved-slot", Severity::kError,
     "an object in cell 1, whose values are reserved: the builder stops with "
     "\" Errore n. 1250\""
     " or 1251",
     "indicatori_vmax, 0, 75, ...", "move the object off the route's first metres"},
    {"stopped-by-earlier-code", Severity::kError,
     "the builder stops reading the train description here because of an earlier code 15 in "
     "the line description",
     "the first signal after a gradient row beyond the grid",
     "mend the line description's code 15 first"},
    {"no-line-description", Severity::kError,
     "the line description is missing: nothing can be compiled (code 101)",
     "a train description without its line description",
     "give the line description beside the train description"},
    {"not-whole-number", Severity::kError,
     "a number with a decimal point or an exponent: the builder reads whole numbers only (code 25)",
     "velocita, 1000, 12.5", "write a whole number"},
    // What the builder refuses to carry at all (pack, the payload reader).
    {"control-character", Severity::kError,
     "a control character other than a tab, or a carriage return not before a line feed",
     "a form feed inside a row", "remove the character"},
    {"not-cp1252", Severity::kError, "a byte that code page 1252 leaves undefined",
     "a name holding byte 0x81", "save the text as Windows-1252 (code page 1252)"},
    {"too-many-lines", Severity::kError, "a text of more than 1000 lines", "line 1001",
     "shorten the text to 1000 lines"},
    {"end-marker-line", Severity::kError,
     "a line that reads exactly \"riferimento fine del file\", where the builder would stop "
     "writing the text",
     "riferimento fine del file", "change the line"},
    {"invalid-name", Severity::kError,
     "a scenario name or train code (--scenario, --train) that is not 1 to 32 characters from "
     "A-Z a-z 0-9 _ -, or is a device name of Windows",
     "--scenario CON", "give a name of 1 to 32 characters from A-Z a-z 0-9 _ -"},
    {"before-route-start", Severity::kError,
     "the object or the cells it marks would lie before the route's start: a negative position, "
     "or a signal below 325 m whose approach cells reach back past 0 m (code 15)",
     "segnale, 200, ...", "move the object to a position past the route's start"},
    // Warnings: found by reading the lines and the rows together, which the
    // item stream cannot do.
    {"unknown-key", Severity::kWarning,
     "a row whose key word no reader knows: the builder ignores it silently", "stazoine, 8000, ...",
     "correct the key word"},
    {"value-count", Severity::kWarning,
     "a row with fewer or more values than its key takes: the builder takes the missing ones "
     "from the next row, or reads the extra ones as keys",
     "segnale, 4500, 2, 4, 1, 0, 0, 0, 0, 0, 0", "give the row exactly the values its key takes"},
    {"blank-separated", Severity::kWarning,
     "the items of a row are separated by blanks, tabs or semicolons rather than commas: the "
     "whole row becomes one key item",
     "velocita 1000 80", "separate the items with commas"},
    {"utf-8-text", Severity::kWarning,
     "the text is UTF-8; the builder reads code page 1252, so accented letters turn into two "
     "characters",
     "a station name with an accent, saved as UTF-8",
     "save the text as Windows-1252 (code page 1252)"},
    {"byte-order-mark", Severity::kWarning,
     "the text starts with a UTF-8 byte-order mark, read as part of the first item",
     "EF BB BF before [generale]", "save the text without a byte-order mark"},
    {"header-misspelt", Severity::kWarning,
     "a bracketed header that is close to a known one but not it", "[rallentamneti]",
     "correct the header"},
    {"no-general-header", Severity::kWarning,
     "the train description has no \"[generale]\" item: the builder reads nothing of it",
     "[generael]", "add a \"[generale]\" row before the rows"},
    {"no-end-header", Severity::kWarning,
     "the text does not end with \"[fine]\": the last item of a text is never read as a key",
     "a train description whose last row is a signal", "end the text with a \"[fine]\" row"},
    {"beyond-route", Severity::kWarning,
     "an object or station beyond the route length but inside the grid: the train never gets "
     "there",
     "stazione, 12000, ... on a 10000 m route",
     "move the object within the route, or lengthen the route"},
    {"station-order", Severity::kWarning,
     "a station that comes after another in the text but not along the route",
     "stazione, 8000, ... before stazione, 5000, ...", "list the stations in route order"},
    {"station-time-order", Severity::kWarning, "a station scheduled before the station above it",
     "18,40,0 then 18,20,0", "correct the times so that they do not go backwards"},
    {"schedule-too-fast", Severity::kWarning,
     "the time between two stations is shorter than the fastest run the limits allow: every "
     "stretch at the lower of line speed and slow-down speed, the train stopping at each timed "
     "station; with --accel/--brake it speeds up and slows down at those rates, and --dwell is "
     "added at each stop; not judged while a speed or slow-down row has a fault of its own",
     "8000 m at 80 km/h scheduled in 5 minutes",
     "give the run more time, or raise the speed limits"},
    {"document-drift", Severity::kWarning,
     "the timetable sheet or the slow-down order form in the scenario's folder disagrees with "
     "the train description on a station (matched by kilometre), a kilometre, a time or a "
     "slow-down: the player reads one thing and drives another",
     "BORGO ALTINO departs at 18,46 on the sheet, at 18:44 in the train text",
     "make the documents again with scenario_tool documents --force, or correct the row"},
    {"curve-key", Severity::kWarning,
     "a curve key other than \"curvas\" or \"curvad\" and one class digit: the builder reads "
     "any key with an \"s\" as left-hand, any other as right-hand",
     "curvaz2, 9000, 400", "write \"curvas\" or \"curvad\" and one class digit"},
    {"value-range", Severity::kWarning,
     "a value inside its type but outside the range its row documents: the builder accepts it "
     "silently, and a value too wide for its field is stored as its low bits",
     "pendenza, 4000, -200 (stored as 56 per mille)", "write a value within the range"},
    {"profile-order", Severity::kWarning,
     "a gradient, speed or adhesion row that is not beyond the previous row of its kind, cell by "
     "cell: the builder fills the cells in text order and never goes back, so the previous value "
     "gets one cell and this row's value starts after the cells already filled",
     "velocita, 12000, 80 after velocita, 32000, 90",
     "give the rows of each kind in increasing position, one per cell"},
    {"stored-otherwise", Severity::kWarning,
     "a value inside its range that the builder stores otherwise than written: a line speed or "
     "right-hand board speed off the 5 km/h step, a type-2 signal's time 1 to 100 (kept as 101), "
     "a montagna type within 150 m of the previous range (kept as 3), a station's long_flag or "
     "end_extension the builder clears (not the first station's, which it always clears and the "
     "carried texts set all the same; nor a type-1 signal's time, which is not stored)",
     "velocita, 32000, 92 (stored as 90 km/h)",
     "write the value the builder stores, or one on its step"},
};

// The format document prints every rule's meaning, example and fix.
constexpr bool every_rule_is_told() {
  // Runs at compile time: the function is constexpr and kRules is a constexpr array, so the
  // static_assert below can evaluate this loop while the program is built. It visits every entry
  // in table order and stops at the first one that is missing any of its texts.
  for (const CheckRule& r : kRules) {
    // Only emptiness is tested. A meaning, example or fix made of blanks still passes, and the id
    // and severity are not checked here at all. Any one empty field among the three is enough to
    // fail the whole table, whichever rule it belongs to.
    if (r.meaning.empty() || r.example.empty() || r.fix.empty()) return false;
  }
  // Reached only when no entry had an empty meaning, example or fix. An empty table would also
  // land here, since the loop body never runs.
  return true;
}
// This turns a rule appended without its explanation into a build failure at this line. Without
// it, such a rule would reach the format document and the users with a blank meaning, example or
// fix. It costs nothing at run time, because the whole check is done by the compiler.
static_assert(every_rule_is_told(), "a check rule without its meaning, example or fix");

}  // namespace

// The span views the static array itself, not a copy, so it stays valid for the whole run of the
// program. Its order is the table's order: every error before every warning, each group in the
// order its rules were appended. Callers that list or print the rules see them in exactly this
// sequence.
std::span<const CheckRule> check_rules() { return kRules; }

// Returns a pointer into the static table, valid for the program's whole lifetime. The caller must
// not free it. It returns nullptr when no rule has exactly this id. For example, "cell-taken"
// yields the entry with Severity::kError, while "Cell-Taken" or "cell-taken " yields nullptr.
const CheckRule* find_check_rule(std::string_view id) {
  // A linear scan in table order, which is enough for a table of this size that is built once at
  // compile time. If two entries ever shared an id, the earlier one would always be the one
  // returned.
  for (const CheckRule& r : kRules) {
    // string_view equality compares the bytes and the length exactly, with no case folding and no
    // trimming of blanks.
    if (r.id == id) return &r;
  }
  // An unknown id is not an error here: the nullptr result leaves the caller to decide what a
  // missing rule means.
  return nullptr;
}

}  // namespace scenario
