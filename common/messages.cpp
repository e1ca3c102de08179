/*
 * Turns a failed call's errno value into a Japanese reason the user can read, and builds the
 * shared too-large-file text; both return new UTF-8 strings on each call.
 */
#include "messages.h"

#include <cerrno>

namespace common {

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
        // Any number not listed above, 0 included, lands here with the number itself, so no value
        // yields an empty reason.
        return "システムのエラーです（エラー番号 " + std::to_string(error) + "）";
    }
}

namespace messages {

std::string FileTooLarge(std::size_t maxBytes)
{
    return "ファイルが大きすぎます（" + std::to_string(maxBytes) + "バイトまで）";
}

}  // namespace messages

}  // namespace common
