/*
 * Implements the `documents` subcommand. It finds the texts, reads the train description and any
 * older timetable sheet and slow-down order already in the output folder, then builds both
 * documents from the linted train text and writes them. add_documents_command keeps the
 * command-line values in a shared Options object that the returned runner captures. Only when the
 * runner is called are the given train fields converted from UTF-8 to code page 1252 and copied
 * into the request before run_documents is called. Older documents are read before they are
 * replaced so that their values carry into the new ones. Without --force, an existing document
 * stops the run before anything is read or written.
 */
#include "tools/documents/documents_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/scenario/scenario_folder.h"
#include "authoring/text/text_encoding.h"
#include "platform/host_path.h"
#include "tools/exit_status.h"
#include "tools/running_options.h"
#include "tools/tool_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

using authoring::DocumentSet;

namespace {

// Document text is code page 1252 bytes: it is converted to UTF-8 and its control characters
// escaped so that a refusal or a note prints readably on the terminal.
std::string shown(const std::string& cp1252) {
  return authoring::escape_controls(authoring::cp1252_to_utf8(cp1252));
}

/// A value given on the command line (UTF-8 on every host) as the code
/// page 1252 bytes the documents are written in; empty and a message when
/// it holds a character the code page cannot.
std::optional<std::string> document_value(const std::string& option, const std::string& utf8,
                                          std::ostream& err) {
  // The conversion gives the bytes and a list of the characters it could not hold, and only the
  // first of those is reported. "%04X" pads to four digits, so U+2192 prints as is and a code
  // point above U+FFFF prints with five or six digits; the 16-byte buffer holds "U+" and up to
  // eight digits.
  authoring::Cp1252Text text = authoring::utf8_to_cp1252(utf8);
  if (text.unheld.empty()) return std::move(text.bytes);
  const char32_t c = text.unheld.front().code_point;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  err << "scenario_tool: " << option << ": " << code
      << " is not in code page 1252, the documents' encoding; use a character it holds\n";
  return std::nullopt;
}

}  // namespace

int run_documents(const DocumentsRequest& req, std::ostream& out, std::ostream& err) {
  TextInputs in;
  // text_inputs resolves either a scenario folder or two text paths, and its nonzero status is
  // passed on unchanged.
  if (const int status = text_inputs(req.texts, &in, err); status != 0) return status;
  // With two texts, in.folder is empty, so there is no default place for the documents.
  if (in.folder.empty() && req.out_dir.empty()) {
    err << "scenario_tool: documents: give --out DIR for the documents of two texts\n";
    return kExitUsage;
  }
  std::string train_text;
  if (const int status =
          read_description("train description", in.train_text_path, &train_text, err);
      status != 0) {
    return status;
  }
  // Trailing separators are stripped from --out so that joined() builds the same paths however the
  // folder was typed.
  const std::string dir =
      req.out_dir.empty() ? in.folder : without_trailing_separators(req.out_dir);
  const std::string sheet_path = joined(dir, authoring::kPackTextNames[4]);
  const std::string order_path = joined(dir, authoring::kPackTextNames[3]);
  // Any kind of entry at either path refuses the run here, before any read. The message can
  // promise that values stay because, with --force, the old files are read below before being
  // replaced.
  if (!req.force) {
    for (const std::string& path : {sheet_path, order_path}) {
      if (host_entry(path) != HostEntry::kNone) {
        err << "scenario_tool: '" << path
            << "' exists; add --force to replace it (its values are read first, so they stay)\n";
        return kExitCannotCreate;
      }
    }
  }
  // Both older documents are passed to make_documents so that values they hold carry over. A read
  // failure returns its status before anything is built.
  std::optional<std::string> old_sheet, old_order;
  for (const auto& [what, path, text] : {std::tuple{"timetable sheet", &sheet_path, &old_sheet},
                                         std::tuple{"slow-down order", &order_path, &old_order}}) {
    if (const int status = read_if_present(what, *path, text, err); status != 0) return status;
  }

  // make_documents works from the lint result, not the raw text. A non-empty `refused` means no
  // documents at all, and refused_line 0 means there is no row to point at, so only the path is
  // printed.
  const authoring::LintResult train =
      authoring::lint_text(SourceOrigin::File::kTrainDescription, train_text);
  const DocumentSet docs = authoring::make_documents(train, req.options, old_sheet, old_order);
  if (!docs.refused.empty()) {
    err << "scenario_tool: " << in.train_text_path;
    if (docs.refused_line > 0) err << ":" << docs.refused_line;
    err << ": no documents: " << shown(docs.refused) << "\n";
    return kExitProblem;
  }
  // Notes go to standard error and leave the exit status clean.
  for (const std::string& note : docs.notes) err << "scenario_tool: note: " << shown(note) << "\n";

  // Both paths are checked for writability before either document is written.
  if (!create_directory(dir, err)) return kExitCannotCreate;
  if (!tool_outputs_writable({sheet_path, order_path}, req.force, err)) return kExitCannotCreate;
  if (!write_tool_output(sheet_path, authoring::document_text(docs.timetable_sheet), req.force,
                         err) ||
      !write_tool_output(order_path, authoring::document_text(docs.slowdown_order), req.force,
                         err)) {
    return kExitCannotCreate;
  }
  out << "wrote " << sheet_path << " (" << docs.stations << " stations, " << docs.speed_changes
      << " speed changes)\n";
  // Only the slow-down count switches between singular and plural.
  out << "wrote " << order_path << " (" << docs.slowdowns
      << (docs.slowdowns == 1 ? " slow-down)\n" : " slow-downs)\n");
  return kExitClean;
}

// Options live in a shared_ptr because CLI11 writes option values through references taken here,
// and the runner that reads them is called after this function returns. The four train fields are
// stored raw because they are converted only when the runner is called.
Runner add_documents_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    DocumentsRequest req;
    std::string number, category, blocked_mass, speed_class;
  };
  const auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "documents",
      "Write the player's timetable sheet and slow-down order form from the train description");
  add_texts_option(cmd, o->req.texts);
  cmd->add_option("--out", o->req.out_dir,
                  "Folder for the documents, where older ones are read too (default: the "
                  "scenario folder; needed with two texts)");
  CLI::Option* number = cmd->add_option("--number", o->number, "The train's number");
  CLI::Option* category =
      cmd->add_option("--category", o->category, "The train's category (IR, R, ...)");
  CLI::Option* mass =
      cmd->add_option("--blocked-mass", o->blocked_mass, "The blocked mass, as shown (360T)");
  CLI::Option* speed_class =
      cmd->add_option("--speed-class", o->speed_class, "The speed class, as shown (V160 B)");
  // The sheet shows whole minutes: a stop's arrival stands a minute before
  // its departure unless --dwell says otherwise.
  o->req.options.rates.dwell_s = o->req.options.dwell_s;
  // The dwell default is copied into rates before add_running_options registers --dwell against
  // rates.dwell_s. The option's descriptions are then replaced with this command's wording.
  add_running_options(cmd, o->req.options.rates);
  cmd->get_option("--dwell")->description(
      "Seconds between arrival and departure at a stop, where the sheet in the folder gives no "
      "arrival (default: 60)");
  cmd->get_option("--accel")->description(
      "Acceleration in m/s^2 of the fastest run that times the stations passed (default: "
      "unbounded)");
  cmd->get_option("--brake")->description("Braking in m/s^2 of that run (default: unbounded)");
  cmd->add_flag("--force", o->req.force, "Replace the documents already there");
  return [o, number, category, mass, speed_class, context] {
    authoring::DocumentOptions& d = o->req.options;
    // --dwell writes into rates.dwell_s, so the value given, or the default copied there above, is
    // carried back to the document options.
    d.dwell_s = d.rates.dwell_s;
    // Each entry pairs a train-field option with its raw UTF-8 value and the document option that
    // receives the converted bytes.
    const std::tuple<CLI::Option*, const std::string*, std::optional<std::string>*> given[] = {
        {number, &o->number, &d.train_number},
        {category, &o->category, &d.category},
        {mass, &o->blocked_mass, &d.blocked_mass},
        {speed_class, &o->speed_class, &d.speed_class}};
    for (const auto& [option, value, target] : given) {
      // An option not given leaves its target at its default.
      if (option->count() == 0) continue;
      std::optional<std::string> bytes = document_value(option->get_name(), *value, context.err);
      // The first value the code page cannot hold stops the command with a usage status before any
      // file is read.
      if (!bytes) return kExitUsage;
      *target = std::move(*bytes);
    }
    return run_documents(o->req, context.out, context.err);
  };
}

}  // namespace scenario::tools
