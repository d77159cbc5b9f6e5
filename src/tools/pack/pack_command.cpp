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

}  // namespace

int run_pack(const PackRequest& req, std::ostream& out, std::ostream& err) {
  ScenarioTexts texts;
  texts.scenario_name = req.scenario_name;
  texts.train_code = req.train_code;
  if (auto p = name_problem(req.scenario_name)) {
    err << "scenario_tool: --scenario \"" << req.scenario_name << "\": " << *p << "\n";
    return kExitUsage;
  }
  if (auto p = name_problem(req.train_code)) {
    err << "scenario_tool: --train \"" << req.train_code << "\": " << *p << "\n";
    return kExitUsage;
  }
  for (std::size_t k = 0; k < kTextCount; ++k) {
    const std::string path = text_path(req.dir, k);
    std::optional<std::string> bytes = read_whole(path);
    if (!bytes) {
      err << "scenario_tool: cannot read '" << path << "' (a scenario folder holds "
          << all_text_names() << ")\n";
      return kExitNoInput;
    }
    texts.texts[k] = std::move(*bytes);
  }
  // What the builder would refuse is never packed, --force or not.
  bool refused = false;
  for (std::size_t k = 0; k < kTextCount; ++k) {
    if (auto p = text_problem(texts.texts[k])) {
      err << text_path(req.dir, k) << ":" << p->line << ":" << p->column
          << ": error: " << p->message << "\n";
      refused = true;
    }
  }
  if (refused) return kExitBadData;

  // What check finds as an error the builder would record or refuse: not
  // packed without --force. Warnings never block. Check sees the texts as
  // the builder writes them, with CR LF ends.
  CheckRequest check;
  check.line_text_path = text_path(req.dir, 0);
  check.train_text_path = text_path(req.dir, 1);
  check.scenario_name = req.scenario_name;
  check.train_code = req.train_code;
  const CheckedTexts checked{check.line_text_path, crlf_text(texts.texts[0]), check.train_text_path,
                             crlf_text(texts.texts[1])};
  std::vector<Diagnostic> diagnostics;
  try {
    diagnostics = check_texts(checked.line_text, checked.train_text, check);
  } catch (const FileError& e) {
    err << "scenario_tool: the compile failed: " << e.what() << "\n";
    return kExitSoftware;
  }
  std::size_t errors = 0, warnings = 0;
  bool fatal = false;
  for (const Diagnostic& d : diagnostics) {
    if (d.severity != Severity::kError) {
      ++warnings;
      continue;
    }
    ++errors;
    fatal = fatal || d.code == kMarkerSlotTaken || d.code == kCheckCodeSlotTaken;
    print_diagnostic(d, checked, err);
  }
  if (errors > 0) {
    if (!req.force) {
      err << "scenario_tool: not packed: check finds " << errors
          << (errors == 1 ? " error" : " errors") << " (--force packs anyway)\n";
      return fatal ? kExitFatal : kExitProblem;
    }
    err << "scenario_tool: packing anyway (--force)\n";
  }
  if (warnings > 0) {
    err << "scenario_tool: check finds "
        << (warnings == 1 ? std::string("1 warning, which does")
                          : std::to_string(warnings) + " warnings, which do")
        << " not block packing; `scenario_tool check " << check.line_text_path << " "
        << check.train_text_path << "` lists them\n";
  }
  warn_about_encoding(req.dir, texts, err);

  std::string template_path = req.template_path;
  if (template_path.empty()) {
    std::optional<std::string> found = default_template(err);
    if (!found) return kExitNoInput;
    template_path = *found;
  }
  std::optional<std::string> builder = read_whole(template_path);
  if (!builder) {
    err << "scenario_tool: cannot read the template builder '" << template_path << "'\n";
    return kExitNoInput;
  }
  const BuilderFile old = read_builder_file(*builder);
  if (!old.program_end) {
    err << "scenario_tool: the template '" << template_path << "' carries damaged scenario data ("
        << old.payload.reason
        << ") and its program's end cannot be told; take an unpacked builder\n";
    return kExitBadData;
  }
  if (!is_builder(*builder, old)) {
    err << "scenario_tool: '" << template_path
        << "' is not a scenario builder; give --template scenario_builder or "
           "scenario_builder.exe of this release, or a builder packed from one\n";
    return kExitBadData;
  }
  // A packed template keeps only its program, as its record or its footer
  // tells: its payload, whole or damaged, is replaced.
  builder->resize(static_cast<std::size_t>(*old.program_end));
  const std::string payload = payload_bytes(texts);
  BuilderRecord record;
  record.packed = true;
  record.payload_offset = builder->size();
  record.payload_size = payload.size();
  record.payload_crc = crc32(payload);
  builder->replace(old.record_at, kBuilderRecordSize, builder_record_bytes(record));

  // Read whole above, so that a template packed in place is replaced only
  // once the new builder is complete beside it.
  if (!write_tool_output(req.output, *builder + payload, req.force, err, true)) {
    return kExitCannotCreate;
  }
  out << "packed " << req.scenario_name << " (train " << req.train_code << ") into " << req.output
      << " from " << template_path
      << (old.payload.status == PayloadStatus::kValid     ? " (its earlier scenario replaced)"
          : old.payload.status == PayloadStatus::kDamaged ? " (its damaged scenario data dropped)"
                                                          : "")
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
