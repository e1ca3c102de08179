#pragma once
// The run state of one Varenta (or Sheetrun) program run.
//
// One RunState is created at program start, filled during the single run and
// discarded at its end; nothing is ever reset. Every stage receives it by
// reference. Texts are Shift-JIS bytes exactly as the files hold them; paths
// (BasePath, TypedName, DataDirectory) are native file-system strings.
#include "common/text_file.h"
#include "varenta/core/one_based.h"
#include "varenta/core/questionnaire_form.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace varenta {

inline constexpr int kScaleCount = 8;
inline constexpr int kRemarkBytes = 80;
inline constexpr int kRuleCapacity = 310;
inline constexpr int kMessageCapacity = 75;
inline constexpr int kFragmentCapacity = 30;

// Scale positions in the order every table lists them.
enum Scale : int {
    kUndecided = 1,
    kFrequency = 2,
    kAttitude = 3,
    kExtraversion = 4,
    kAgreeableness = 5,
    kConscientiousness = 6,
    kStability = 7,
    kOpenness = 8,
};

// Each scale's letter and Japanese name (UTF-8), in scale order: what the
// score tables, the interpretation's headings and the printed profile show.
inline constexpr std::array<std::string_view, kScaleCount> kScaleLetters = {
    "?", "F", "Att", "E", "A", "C", "N", "O"};
inline constexpr std::array<std::string_view, kScaleCount> kScaleNames = {
    "不応答", "頻度", "建前", "外向性", "協調性", "良識性", "情緒安定性", "知的好奇心"};
constexpr std::string_view ScaleLetter(Scale scale) { return kScaleLetters[scale - 1]; }
constexpr std::string_view ScaleName(Scale scale) { return kScaleNames[scale - 1]; }

// A [Setup] switch whose value means something either way: "ON", "OFF",
// or Neither for any other value (its own case rule: settings.h).
enum class Switch { On, Off, Neither };

// Values read from varenta.ini ([Setup], [Page Design], [Print]); the text
// of each switch is read into its type once, by ReadSettings (settings.h).
struct Settings {
    std::string directory;
    bool ai = true;
    Switch graphic = Switch::On;
    Switch connect = Switch::On;
    bool onecolumn = true;
    std::string fontname;
    int number_of_letters = 80;
    int sidemargin = 80;
    int topmargin = 20;
    int headsep = 20;
    int headheight = 40;
    int footskip = 60;
    int footheight = 40;
    int columnsep = 20;
    // [Print]: the queue (empty the default queue; none with "OFF") and
    // whether the printed copy is kept as BasePath + ".pdf".
    std::optional<std::string> printer = std::string();
    bool pdf = true;
};

// Where the report goes: the printer (work file "$$$", printed at the end)
// or the preview window (work file "VR.$$$").
enum class ReportTarget { Printer, Preview };

struct FormGeometry {
    int Left = 0;
    int Top = 0;
    int Width = 540;
    int Height = 420;
    bool operator==(const FormGeometry&) const = default;
};

struct RunState {
    // Captures StartDate and StartTime from the clock.
    RunState();

    OneBased<int, kItemCount> Answers;
    OneBased<int, kScaleCount> RawScores;
    OneBased<int, kScaleCount> StandardScores;
    int CurrentItem = 0;
    int SaveCount = 0;
    int Age = -1;
    std::string Sex;
    std::string BasePath;
    std::string TypedName;
    std::string DataDirectory;
    std::string ItemText;
    OneBased<std::string, kRemarkLines> Remarks;
    // A subject handed over by the card reader front-end is being run.
    bool HandOff = false;
    // Chosen by SelectOutputTarget in every run before the report begins.
    ReportTarget OutputTarget = ReportTarget::Preview;
    std::string StartDate;  // "2026/12/11"
    std::string StartTime;  // "9:21:39"
    std::string CodeType;
    bool TypeFound = false;
    std::string ImpressionText;
    OneBased<bool, kRuleCapacity> RuleFired;
    OneBased<int, kRuleCapacity> MessageRule;
    int MessageCount = 0;
    OneBased<std::string, kMessageCapacity> MessageSlots;
    // Scratch area in which every interpretive text is assembled (messlib.h).
    OneBased<std::string, kFragmentCapacity> Fragments;
    common::OutputFile ReportFile;

    Settings settings;
    FormGeometry form;
};

// The system's short date and long time as a Japanese desktop shows them:
// "2026/12/11" and "9:21:39" (hour without a leading zero).
std::string FormatShortDate(int year, int month, int day);
std::string FormatLongTime(int hour, int minute, int second);

}  // namespace varenta
