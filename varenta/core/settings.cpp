/*
 * Turns varenta.ini into the run's settings, window geometry and file locations, and writes the
 * printer choice and window geometry back. ReadSettings reads every key with its default and
 * derives the switches through ParseSwitch. It fills state.form through ReadFormGeometry, whose
 * result the caller may pass through FitOnScreens before use. The two writers load the whole file,
 * change their own keys and save it, so that other sections survive.
 */
#include "settings.h"

#include "common/program_files.h"

#include <algorithm>

namespace varenta {

namespace {

constexpr std::string_view kOn = "ON";
constexpr std::string_view kOff = "OFF";

}  // namespace

Switch ParseSwitch(std::string_view value)
{
    // The comparison is exact, so "on" or "Off" gives Neither.
    if (value == kOn)
        return Switch::On;
    if (value == kOff)
        return Switch::Off;
    return Switch::Neither;
}

std::string ConfigPath(const std::string& executableDirectory)
{
    return executableDirectory + "/varenta.ini";
}

std::string ItemFilePath(const std::string& dataDirectory)
{
    return dataDirectory + "/varenta.TXT";
}

std::string HelpFilePath(const std::string& dataDirectory)
{
    return dataDirectory + "/help/varenta.html";
}

std::string ConfigFileOfThisRun()
{
    return common::SettingsFilePath("varenta.ini", common::SettingsSeed::kFromDefault);
}

FormGeometry ReadFormGeometry(const common::IniFile& ini)
{
    FormGeometry g;
    // A missing key keeps the FormGeometry default, so an empty file gives 0, 0, 540, 420.
    g.Left = ini.ReadInteger("Form", "Left", g.Left);
    g.Top = ini.ReadInteger("Form", "Top", g.Top);
    g.Width = ini.ReadInteger("Form", "Width", g.Width);
    g.Height = ini.ReadInteger("Form", "Height", g.Height);
    return g;
}

FormGeometry FitOnScreens(FormGeometry g, const std::vector<ScreenArea>& screens)
{
    if (screens.empty())
        return g;
    const FormGeometry defaults;
    const ScreenArea& primary = screens.front();
    // A side below kMinFormSide takes its default; a side is cut to the screen only when the
    // screen side is itself at least kMinFormSide, so a reported size of 0 cannot shrink the
    // window. For example, width 50 becomes 540, and width 3000 on a 1920-wide screen becomes
    // 1920.
    const auto fitSide = [](int value, int fallback, int limit) {
        if (value < kMinFormSide)
            value = fallback;
        return limit >= kMinFormSide ? std::min(value, limit) : value;
    };
    g.Width = fitSide(g.Width, defaults.Width, primary.Width);
    g.Height = fitSide(g.Height, defaults.Height, primary.Height);
    // On a screen when a good part of the title bar is (at least
    // kMinFormSide wide and the top edge inside the area).
    const auto reachable = [&g](const ScreenArea& s) {
        // Sums are taken in long long, so extreme ini values such as a Left near INT_MAX cannot
        // overflow.
        const long long left = std::max<long long>(g.Left, s.Left);
        const long long right = std::min<long long>(static_cast<long long>(g.Left) + g.Width,
                                                    static_cast<long long>(s.Left) + s.Width);
        // Example: Left -500 and Width 540 on a screen starting at 0 overlap by only 40 pixels, so
        // that screen does not count.
        return right - left >= kMinFormSide && g.Top >= s.Top &&
               static_cast<long long>(g.Top) < static_cast<long long>(s.Top) + s.Height;
    };
    if (std::none_of(screens.begin(), screens.end(), reachable)) {
        // Centred on the primary screen; the sides were already fitted, so the offsets stay inside
        // it whenever its size is known.
        g.Left = primary.Left + (primary.Width - g.Width) / 2;
        g.Top = primary.Top + (primary.Height - g.Height) / 2;
    }
    return g;
}

void ReadSettings(RunState& state, const common::IniFile& ini)
{
    Settings& s = state.settings;
    const Settings defaults;
    s.directory = ini.ReadString("Setup", "directory", defaults.directory);
    // Where a bare typed name is made and where the open dialog starts.
    state.DataDirectory = s.directory;
    // A missing switch reads as the shipped file's value; the case rule of
    // each is in settings.h.
    s.ai = ini.ReadString("Setup", "ai", kOn) != kOff;
    s.graphic = ParseSwitch(ini.ReadString("Setup", "graphic", kOn));
    s.connect = ParseSwitch(ini.ReadString("Setup", "connect", kOn));
    // Only "TRUE" gives one column; a missing key reads as "TRUE".
    s.onecolumn = ini.ReadString("Setup", "onecolumn", "TRUE") == "TRUE";
    s.fontname = ini.ReadString("Setup", "fontname", defaults.fontname);
    int width = ini.ReadInteger("Setup", "number_of_letters", kDefaultLineWidth);
    // Example: 1001 or -1 become 80, while 0 is kept as given.
    s.number_of_letters = (width < 0 || width > kMaxLineWidth) ? kDefaultLineWidth : width;
    s.sidemargin = ini.ReadInteger("Page Design", "sidemargin", defaults.sidemargin);
    s.topmargin = ini.ReadInteger("Page Design", "topmargin", defaults.topmargin);
    s.headsep = ini.ReadInteger("Page Design", "headsep", defaults.headsep);
    s.headheight = ini.ReadInteger("Page Design", "headheight", defaults.headheight);
    s.footskip = ini.ReadInteger("Page Design", "footskip", defaults.footskip);
    s.footheight = ini.ReadInteger("Page Design", "footheight", defaults.footheight);
    s.columnsep = ini.ReadInteger("Page Design", "columnsep", defaults.columnsep);
    std::string printer = ini.ReadString("Print", "printer", "");
    // "OFF" means no print job (nullopt); an empty or missing value is an empty name, meaning the
    // default queue.
    s.printer = printer == kOff ? std::nullopt : std::optional(std::move(printer));
    s.pdf = ini.ReadString("Print", "pdf", kOn) != kOff;
    state.form = ReadFormGeometry(ini);
}

void WriteDefaultPrinter(const std::string& path, const std::optional<std::string>& printer)
{
    common::IniFile ini = common::IniFile::Load(path);
    // No queue is written as "OFF", which ReadSettings reads back as nullopt, so the choice
    // survives a round trip.
    ini.WriteString("Print", "printer", printer ? std::string_view(*printer) : kOff);
    ini.Save(path);
}

void WriteFormGeometry(const std::string& path, const FormGeometry& geometry)
{
    common::IniFile ini = common::IniFile::Load(path);
    // The text is captured before the four writes, so that an unchanged window can be detected by
    // comparing whole texts.
    const std::string before = ini.Text();
    ini.WriteInteger("Form", "Left", geometry.Left);
    ini.WriteInteger("Form", "Top", geometry.Top);
    ini.WriteInteger("Form", "Width", geometry.Width);
    ini.WriteInteger("Form", "Height", geometry.Height);
    // The window where it was: the file keeps its bytes (and its time).
    if (ini.Exists() && ini.Text() == before)
        return;
    ini.Save(path);
}

}  // namespace varenta
