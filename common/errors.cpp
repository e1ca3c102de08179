#include "errors.h"

#include <cerrno>
#include <cstring>

namespace common {

const char* OperationName(IoOperation operation)
{
    switch (operation) {
    case IoOperation::kOpen:
        return "open";
    case IoOperation::kRead:
        return "read";
    case IoOperation::kCreate:
        return "create";
    case IoOperation::kWrite:
        return "write";
    case IoOperation::kClose:
        return "close";
    case IoOperation::kRename:
        return "rename";
    case IoOperation::kDelete:
        return "delete";
    }
    return "access";
}

namespace {
std::string describe(IoOperation operation, const std::string& path, int error)
{
    std::string text = std::string(OperationName(operation)) + " failed: " + path;
    if (error != 0) {
        text += ": ";
        text += std::strerror(error);
    }
    return text;
}
}  // namespace

IoError::IoError(IoOperation operation, std::string path, int error)
    : std::runtime_error(describe(operation, path, error)),
      operation_(operation),
      path_(std::move(path)),
      error_(error)
{
}

namespace {
std::string describeContent(const std::string& kind, const std::string& path, int line,
                            const std::string& problem)
{
    std::string text = kind + " " + path;
    if (line > 0)
        text += " line " + std::to_string(line);
    return text + ": " + problem;
}
}  // namespace

ContentError::ContentError(std::string kind, std::string path, int line, std::string problem)
    : InputError(describeContent(kind, path, line, problem)),
      kind_(std::move(kind)),
      path_(std::move(path)),
      line_(line),
      problem_(std::move(problem))
{
}

std::string ErrorReason(int error)
{
    switch (error) {
    case ENOENT:
        return "ファイルまたはフォルダーがありません";
    case EACCES:
    case EPERM:
        return "アクセスが許可されていません";
    case ENOSPC:
    case EDQUOT:
        return "ディスクに空きがありません";
    case EROFS:
        return "読み取り専用のディスクです";
    case EISDIR:
        return "ファイルではなくフォルダーです";
    case ENAMETOOLONG:
        return "名前が長すぎます";
    case ENOTDIR:
        return "パスの途中にフォルダーでないものがあります";
    case ELOOP:
        return "シンボリックリンクは使えません（または循環しています）";
    case EINVAL:
        return "通常のファイルではないか、この操作はできません";
    case EIO:
        return "ディスクの読み書きに失敗しました";
    case EMFILE:
    case ENFILE:
        return "開いているファイルが多すぎます";
    case EBUSY:
    case ETXTBSY:
        return "ファイルが使用中です";
    default:
        return "システムのエラーです（エラー番号 " + std::to_string(error) + "）";
    }
}

}  // namespace common
