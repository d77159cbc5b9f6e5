#include "authoring/scenario/pairing.h"

#include "authoring/scenario/scenario_folder.h"

namespace scenario::authoring {

namespace {

constexpr std::string_view kLineTail = "_linea";
constexpr std::string_view kTextExtension = ".txt";

bool is_separator(char c, char separator) { return c == '/' || c == separator; }

/// The folder part of `path` ("" for a bare name) and its file name.
std::pair<std::string_view, std::string_view> split_path(std::string_view path, char separator) {
  size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1], separator)) --at;
  return {path.substr(0, at), path.substr(at)};
}

/// `folder` as two spellings of it compare: a root keeps its one
/// separator, "/" and "X:\" ("X:" is another folder, the drive's current one).
std::string_view without_trailing_separators(std::string_view folder, char separator) {
  while (folder.size() > 1 && is_separator(folder.back(), separator) &&
         !(folder.size() == 3 && folder[1] == ':')) {
    folder.remove_suffix(1);
  }
  return folder;
}

/// The last name in `folder`, "." for the working folder.
std::string_view folder_name(std::string_view folder, char separator) {
  while (!folder.empty() && is_separator(folder.back(), separator)) folder.remove_suffix(1);
  if (folder.empty()) return ".";
  return split_path(folder, separator).second;
}

std::string_view stem_of(std::string_view file) {
  const size_t dot = file.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
}

/// The train code of `train_stem` for the scenario `scenario`: what stands
/// between "scenario_" and the final '-', none when that is empty.
std::optional<std::string_view> train_code_of(std::string_view train_stem,
                                              std::string_view scenario) {
  if (train_stem.size() <= scenario.size() + 2 || !train_stem.starts_with(scenario) ||
      train_stem[scenario.size()] != '_' || train_stem.back() != '-') {
    return std::nullopt;
  }
  return train_stem.substr(scenario.size() + 1, train_stem.size() - scenario.size() - 2);
}

/// The stem of a name ending in ".txt", none for another name.
std::optional<std::string_view> text_stem(std::string_view file_name) {
  if (!file_name.ends_with(kTextExtension)) return std::nullopt;
  return file_name.substr(0, file_name.size() - kTextExtension.size());
}

}  // namespace

TextRole text_role(std::string_view file_name) {
  if (file_name == kPackTextNames[0]) return TextRole::kLine;
  if (file_name == kPackTextNames[1]) return TextRole::kTrain;
  const std::optional<std::string_view> stem = text_stem(file_name);
  if (!stem) return TextRole::kOther;
  if (stem->size() > kLineTail.size() && stem->ends_with(kLineTail)) return TextRole::kLine;
  // X_T-: a scenario and a code, neither empty.
  const size_t underscore = stem->find('_');
  if (underscore != std::string_view::npos && underscore > 0 && stem->size() >= underscore + 3 &&
      stem->back() == '-') {
    return TextRole::kTrain;
  }
  return TextRole::kOther;
}

std::vector<std::string> partner_names(std::string_view file_name,
                                       const std::vector<std::string>& folder_names) {
  std::vector<std::string> names;
  if (file_name == kPackTextNames[0]) return {std::string(kPackTextNames[1])};
  if (file_name == kPackTextNames[1]) return {std::string(kPackTextNames[0])};
  const std::optional<std::string_view> stem = text_stem(file_name);
  switch (text_role(file_name)) {
    case TextRole::kLine: {
      const std::string_view scenario = stem->substr(0, stem->size() - kLineTail.size());
      for (const std::string& name : folder_names) {
        const std::optional<std::string_view> other = text_stem(name);
        if (other && text_role(name) == TextRole::kTrain && train_code_of(*other, scenario)) {
          names.push_back(name);
        }
      }
      break;
    }
    case TextRole::kTrain: {
      // Every '_' may end the scenario's name; the longest name first.
      const std::string_view body = stem->substr(0, stem->size() - 1);
      for (size_t at = body.rfind('_'); at != std::string_view::npos && at > 0;
           at = body.rfind('_', at - 1)) {
        if (at + 1 == body.size()) continue;
        names.push_back(std::string(body.substr(0, at)) + std::string(kLineTail) +
                        std::string(kTextExtension));
      }
      break;
    }
    case TextRole::kOther:
      break;
  }
  return names;
}

std::optional<ImpliedNames> implied_names(std::string_view line_text_path,
                                          std::string_view train_text_path, char separator) {
  const auto [line_dir, line_file] = split_path(line_text_path, separator);
  const auto [train_dir, train_file] = split_path(train_text_path, separator);
  if (line_file == kPackTextNames[0] && train_file == kPackTextNames[1] &&
      folder_name(line_dir, separator) == folder_name(train_dir, separator) &&
      without_trailing_separators(line_dir, separator) ==
          without_trailing_separators(train_dir, separator)) {
    return ImpliedNames{std::string(folder_name(line_dir, separator)),
                        std::string(kDefaultTrainCode), true};
  }
  // The builder's own names, <scenario>_linea.txt and <scenario>_<train>-.txt.
  const std::string_view line_stem = stem_of(line_file);
  if (line_stem.size() <= kLineTail.size() || !line_stem.ends_with(kLineTail)) return std::nullopt;
  const std::string_view scenario = line_stem.substr(0, line_stem.size() - kLineTail.size());
  const std::optional<std::string_view> code = train_code_of(stem_of(train_file), scenario);
  if (!code) return std::nullopt;
  return ImpliedNames{std::string(scenario), std::string(*code), false};
}

}  // namespace scenario::authoring
