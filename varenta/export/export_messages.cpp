/*
 * Builds the export's messages by joining the given names and reasons into fixed Japanese
 * sentences; the usage-error functions end in a newline, and the others leave the line ending to
 * the caller.
 */
#include "export_messages.h"

#include "varenta/core/questionnaire_form.h"
#include "varenta/core/subject_files.h"

namespace varenta::table::export_messages {

std::string ValueMissingAfter(const std::string& option) { return option + " の後に値がありません。\n"; }

std::string EncodingNotOffered(const std::string& name)
{
    return "文字コード " + name + " は使えません（utf-8、utf-8-bom、shift-jis）。\n";
}

std::string UnknownOption(const std::string& option) { return "知らないオプションです：" + option + "\n"; }

std::string NoSubjectsIn(const std::string& directory)
{
    return "データディレクトリ " + directory + " に被験者がいません（解答ファイル " + std::string(kAnswerSuffix) +
           " がありません）。";
}

std::string DirectoryNotRead(const std::string& directory, const std::string& reason)
{
    return "データディレクトリ " + directory + " を読めません（" + reason + "）。";
}

std::string NeitherDirectoryNorAnswerFile(const std::string& input)
{
    return input + " はデータディレクトリでも解答ファイルでもありません。";
}

std::string SubjectInSeveralDirectories(const std::string& subject, const std::vector<std::string>& directories)
{
    std::string listed;
    // The Japanese comma goes only between entries, and an empty directory is shown as "."; e.g.
    // {"", "a"} is listed as ".、a".
    for (const std::string& directory : directories)
        listed += (listed.empty() ? "" : "、") + (directory.empty() ? std::string(".") : directory);
    // The count is the number of directories passed, so a duplicate entry is counted and listed
    // twice.
    return "被験者番号 " + subject + " が " + std::to_string(directories.size()) + " つのデータディレクトリにあります（" +
           listed + "）。別々の被験者を一つにまとめないよう、番号を付け直すか、どちらかを外してください。";
}

std::string OutputIsSubjectsFile(const std::string& output, const std::string& subject)
{
    return "出力ファイル " + output + " は被験者 " + subject + " のファイルです。読み込むファイルには書き出せません。";
}

std::string OutputHasSubjectFileName(const std::string& output)
{
    return "出力ファイル " + output + " は解答ファイルか備考ファイルの名前です。";
}

std::string OutputsAreOneFile(const std::string& first, const std::string& second)
{
    return "出力ファイル " + first + " と " + second + " は同じファイルです。別々の名前を指定してください。";
}

std::string SubjectNotWritten(const std::string& basePath, const std::string& reason)
{
    // The reason follows the sentence directly, with no separator added; AgeNotWhole and
    // ColumnNotHeld give reasons that read on from it.
    return "被験者 " + basePath + " を書き出せません。" + reason;
}

std::string AgeNotWhole(const std::string& remarksPath)
{
    // kAgeLine, the remarks line the age is read from, is written as a number.
    return "年齢（備考ファイルの" + std::to_string(kAgeLine) + "行目）が整数ではありません：" + remarksPath;
}

std::string ColumnNotHeld(const std::string& column, const std::string& encodingName)
{
    return "列 " + column + " に " + encodingName + " で表せない文字（または壊れたバイト）があります。";
}

}  // namespace varenta::table::export_messages
