#include "tools/pack/pack_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "authoring/check/check.h"
#include "authoring/check/lint.h"
#include "authoring/scenario/scenario_folder.h"
#include "model/error_code.h"
#include "platform/file_system.h"
#include "platform/host_path.h"
#include "platform/platform.h"
#include "sources/builder_mark.h"
#include "sources/crc32.h"
#include "sources/scenario_payload.h"
#include "sources/scenario_validity.h"
#include "tools/diagnostic_output.h"
#include "tools/exit_status.h"
#include "tools/pack/pack_files.h"
#include "tools/tool_output.h"

namespace scenario::tools {

using authoring::check_texts;
using authoring::CheckRequest;
using authoring::lint_text;

namespace {

// The builder that sits beside the running tool; a tool built for Windows
// looks for the .exe first.
std::optional<std::string> default_template(std::ostream& err) {
  std::string tool;
  try {
    tool = make_platform()->executable_path();
  } catch (const FileError& e) {
    err << "scenario_tool: " << e.what() << "; give the builder with --template\n";
    return std::nullopt;
  }
  const std::string dir = folder_of(tool);
  const bool windows_tool = tool.ends_with(".exe");
  const char* const order[2] = {windows_tool ? "scenario_builder.exe" : "scenario_builder",
                                windows_tool ? "scenario_builder" : "scenario_builder.exe"};
  for (const char* name : order) {
    const std::string candidate = joined(dir, name);
    if (host_entry(candidate) == HostEntry::kFile) return candidate;
  }
  err << "scenario_tool: no scenario_builder beside the tool in '" << dir
      << "'; give the builder with --template\n";
  return std::nullopt;
}

// A UTF-8 document reaches the player garbled, and check reads only the two
// descriptions: check's encoding warnings, for the three others.
void warn_about_encoding(const std::string& dir, const ScenarioTexts& texts, std::ostream& err) {
  for (std::size_t k = static_cast<std::size_t>(TextKind::kNotes); k < kTextCount; ++k) {
    const CheckedTexts document{text_path(dir, k), crlf_text(texts.texts[k]), "", ""};
    for (const Diagnostic& d :
         lint_text(SourceOrigin::File::kLineDescription, document.line_text).diagnostics) {
      if (d.rule != "utf-8-text" && d.rule != "byte-order-mark") continue;
      print_diagnostic(d, document, err);
    }
  }
}

bool usable_names(const PackRequest& req, std::ostream& err) {
  if (auto p = name_problem(req.scenario_name)) {
    err << "scenario_tool: --scenario \"" << req.scenario_name << "\": " << *p << "\n";
    return false;
  }
  if (auto p = name_problem(req.train_code)) {
    err << "scenario_tool: --train \"" << req.train_code << "\": " << *p << "\n";
    return false;
  }
  return true;
}

/// The five texts of `dir` into `texts`; false after naming the first that
/// cannot be read.
bool read_scenario_folder(const std::string& dir, ScenarioTexts& texts, std::ostream& err) {
  for (std::size_t k = 0; k < kTextCount; ++k) {
    const std::string path = text_path(dir, k);
    std::optional<std::string> bytes = read_whole(path);
    if (!bytes) {
      err << "scenario_tool: cannot read '" << path << "' (a scenario folder holds "
          << all_text_names() << ")\n";
      return false;
    }
    texts.texts[k] = std::move(*bytes);
  }
  return true;
}

/// What the builder would refuse is never packed, --force or not: false
/// after naming every such text at its place.
bool builder_takes(const std::string& dir, const ScenarioTexts& texts, std::ostream& err) {
  bool refused = false;
  for (std::size_t k = 0; k < kTextCount; ++k) {
    if (auto p = text_problem(texts.texts[k])) {
      err << text_path(dir, k) << ":" << p->line << ":" << p->column << ": error: " << p->message
          << "\n";
      refused = true;
    }
  }
  return !refused;
}

/// What check finds as an error the builder would record or refuse: not
/// packed without --force. Warnings never block; each is printed.
/// Check sees the texts as the builder writes them, with CR LF ends. 0 to
/// pack, else the exit status.
int check_before_packing(const PackRequest& req, const ScenarioTexts& texts, std::ostream& err) {
  CheckRequest check;
  check.line_text_path = text_path(req.dir, 0);
  check.train_text_path = text_path(req.dir, 1);
  check.scenario_name = req.scenario_name;
  check.train_code = req.train_code;
  // The player's documents, as the builder writes them, against the train.
  check.timetable_sheet_path =
      text_path(req.dir, static_cast<std::size_t>(TextKind::kTimetableSheet));
  check.slowdown_order_path =
      text_path(req.dir, static_cast<std::size_t>(TextKind::kSlowdownOrder));
  check.timetable_sheet = crlf_text(texts.text(TextKind::kTimetableSheet));
  check.slowdown_order = crlf_text(texts.text(TextKind::kSlowdownOrder));
  CheckedTexts checked{check.line_text_path, crlf_text(texts.texts[0]), check.train_text_path,
                       crlf_text(texts.texts[1])};
  checked.sheet_path = check.timetable_sheet_path;
  checked.sheet_text = *check.timetable_sheet;
  checked.order_path = check.slowdown_order_path;
  checked.order_text = *check.slowdown_order;
  std::vector<Diagnostic> diagnostics;
  try {
    diagnostics = check_texts(checked.line_text, checked.train_text, check);
  } catch (const FileError& e) {
    err << "scenario_tool: the compile failed: " << e.what() << "\n";
    return kExitSoftware;
  }
  // Every diagnostic as check prints it, in check's order: a warning only
  // counted would leave the author to run check for what it is.
  std::size_t errors = 0, warnings = 0;
  bool fatal = false;
  for (const Diagnostic& d : diagnostics) {
    print_diagnostic(d, checked, err);
    if (d.severity != Severity::kError) {
      ++warnings;
      continue;
    }
    ++errors;
    fatal = fatal || d.code == kMarkerSlotTaken || d.code == kCheckCodeSlotTaken;
  }
  const auto counted = [](std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  if (errors > 0) {
    if (!req.force) {
      err << "scenario_tool: not packed: check finds " << counted(errors, "error")
          << (warnings > 0 ? " and " + counted(warnings, "warning") : "")
          << " (--force packs anyway)\n";
      return fatal ? kExitFatal : kExitProblem;
    }
    err << "scenario_tool: packing anyway (--force)\n";
  }
  if (warnings > 0) {
    err << "scenario_tool: check finds " << counted(warnings, "warning")
        << (warnings == 1 ? ", which does" : ", which do") << " not block packing\n";
  }
  return 0;
}

/// The template builder's program, read whole and cut where its program
/// ends: a packed template keeps only its program, as its record or its
/// footer tells, and its payload, whole or damaged, is replaced.
struct Template {
  std::string program;
  BuilderFile file;
};

/// Reads and cuts the template at `path`; nothing after telling why it
/// cannot serve, `status` then holding the exit status.
std::optional<Template> read_template(const std::string& path, int& status, std::ostream& err) {
  std::optional<std::string> builder = read_whole(path);
  if (!builder) {
    err << "scenario_tool: cannot read the template builder '" << path << "'\n";
    status = kExitNoInput;
    return std::nullopt;
  }
  Template t{std::move(*builder), {}};
  t.file = read_builder_file(t.program);
  if (!t.file.program_end) {
    err << "scenario_tool: the template '" << path << "' carries damaged scenario data ("
        << t.file.payload.reason
        << ") and its program's end cannot be told; take an unpacked builder\n";
    status = kExitBadData;
    return std::nullopt;
  }
  if (!is_builder(t.program, t.file)) {
    err << "scenario_tool: '" << path
        << "' is not a scenario builder; give --template scenario_builder or "
           "scenario_builder.exe of this release, or a builder packed from one\n";
    status = kExitBadData;
    return std::nullopt;
  }
  t.program.resize(static_cast<std::size_t>(*t.file.program_end));
  return t;
}

/// The template's program, its record stamped with where the payload of
/// `texts` lies, then that payload.
std::string packed_builder(Template& t, const ScenarioTexts& texts) {
  const std::string payload = payload_bytes(texts);
  BuilderRecord record;
  record.packed = true;
  record.payload_offset = t.program.size();
  record.payload_size = payload.size();
  record.payload_crc = crc32(payload);
  t.program.replace(t.file.record_at, kBuilderRecordSize, builder_record_bytes(record));
  return t.program + payload;
}

const char* what_became_of_the_old_payload(PayloadStatus status) {
  return status == PayloadStatus::kValid     ? " (its earlier scenario replaced)"
         : status == PayloadStatus::kDamaged ? " (its damaged scenario data dropped)"
                                             : "";
}

}  // namespace

int run_pack(const PackRequest& req, std::ostream& out, std::ostream& err) {
  if (!usable_names(req, err)) return kExitUsage;
  ScenarioTexts texts;
  texts.scenario_name = req.scenario_name;
  texts.train_code = req.train_code;
  if (!read_scenario_folder(req.dir, texts, err)) return kExitNoInput;
  if (!builder_takes(req.dir, texts, err)) return kExitBadData;
  if (const int status = check_before_packing(req, texts, err); status != 0) return status;
  warn_about_encoding(req.dir, texts, err);

  std::string template_path = req.template_path;
  if (template_path.empty()) {
    std::optional<std::string> found = default_template(err);
    if (!found) return kExitNoInput;
    template_path = *found;
  }
  int status = 0;
  std::optional<Template> t = read_template(template_path, status, err);
  if (!t) return status;
  // Read whole above, so that a template packed in place is replaced only
  // once the new builder is complete beside it.
  if (!write_tool_output(req.output, packed_builder(*t, texts), req.force, err, true)) {
    return kExitCannotCreate;
  }
  out << "packed " << req.scenario_name << " (train " << req.train_code << ") into " << req.output
      << " from " << template_path << what_became_of_the_old_payload(t->file.payload.status)
      << "\n";
  return 0;
}

Runner add_pack_command(CLI::App& app, const ToolContext& context) {
  const auto req = std::make_shared<PackRequest>();
  CLI::App* cmd = app.add_subcommand(
      "pack", "Make a builder that carries the scenario in DIR (" + all_text_names() + ")");
  cmd->add_option("DIR", req->dir, "Folder with the five texts")->required();
  cmd->add_option("--scenario", req->scenario_name, "Scenario name")->required();
  cmd->add_option("--train", req->train_code, "Train code")->required();
  cmd->add_option("-o,--output", req->output, "Builder to write")->required();
  cmd->add_option("--template", req->template_path,
                  "Builder to start from (default: scenario_builder beside this tool; a .exe "
                  "gives a Windows builder)");
  cmd->add_flag("--force", req->force,
                "Pack even when check finds an error, and replace a read-only output");
  return [req, context] { return run_pack(*req, context.out, context.err); };
}

}  // namespace scenario::tools
