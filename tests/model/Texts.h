/*
 * Holds the captions, questions and error messages expected from the window, as constants that
 * tests can compare with what it shows. A comparison is exact, so punctuation, spaces and letter
 * case are part of each expectation. Where a text contains %1, a value has to be put in before it
 * can match.
 */
#pragma once

// The texts the model expects the window to show, written out here as the behaviour gives
// them rather than taken from the program's own table.
namespace model::text {

inline constexpr char kAppTitle[] = "中文条屏 V1.22";
inline constexpr char kNoname[] = "noname.QSD";
// In the filters a description and its pattern alternate, separated by "|", and "||" closes the
// list.
inline constexpr char kOpenFilter[] = "VovAve file(*.QSD)|*.qsd|所有文件|*.*||";
inline constexpr char kSaveFilter[] = "条屏数据文件(*.QSD)|*.qsd|所有文件|*.*||";
// Session::ChoosePath recognises the conversion's file dialog by this same text, written out there
// again; a change here has to be made there too.
inline constexpr char kTextFilter[] = "文本文件(*.txt)|*.txt|所有文件|*.*||";

inline constexpr char kPowerOnCaption[] = "右键设置";
inline constexpr char kPowerOnSet[] = "将当前节目设置为开机显示信息?";
inline constexpr char kPowerOnCancel[] = "取消设置的开机显示信息?";
// The 222 is also the number of programs at which ConvertText stops.
inline constexpr char kListFull[] = "节目表已满, 最多 222 项!";
inline constexpr char kNewProgramCaption[] = "新建节目";

inline constexpr char kNewCaption[] = "新建文件";
// The save questions differ in wording between New, Open, Exit and Convert, so one cannot stand in
// for another.
inline constexpr char kNewQuestion[] = "建新文件前保存已修改的数据吗?";
inline constexpr char kOpenCaption[] = "打开";
inline constexpr char kOpenQuestion[] = "保存已修改的数据吗?";
inline constexpr char kReadFailed[] = "读文件 [%1] 失败!";
inline constexpr char kNotValid[] = "不是有效的条屏数据文件!";
inline constexpr char kSaveCaption[] = "保存";
inline constexpr char kSaveFailed[] = "保存文件 [%1] 失败!";
// The limit counts bytes, so a name in Chinese characters reaches it with fewer characters.
inline constexpr char kPathTooLong[] = "路径 [%1] 太长, 最多 255 字节!";
inline constexpr char kExitCaption[] = "退出";
inline constexpr char kExitQuestion[] = "保存已修改的数据文件吗?";

inline constexpr char kSendCaption[] = "发送节目";
inline constexpr char kResetCaption[] = "复位条屏";
inline constexpr char kCannotOpenPort[] = "不能打开串口!";
inline constexpr char kSendFailed[] = "发送节目%1失败, 继续下面的发送吗?";
// This and the next text differ only in the final "!", so they must not be merged.
inline constexpr char kCommError[] = "通讯出错";
inline constexpr char kCommErrorBang[] = "通讯出错!";

inline constexpr char kConvertCaption[] = "文本转换";
inline constexpr char kConvertQuestion[] = "保存当前已修改的数据文件吗?";
inline constexpr char kAutoConvertCaption[] = "自动转换";
inline constexpr char kOpenTextFailed[] = "打开文件 [%1] 失败!";
// The two line breaks before the path belong to the text.
inline constexpr char kConvertDone[] = "转换完成,打开生成的条屏节目文件\n\n%1 ?";
inline constexpr char kReplaceQuestion[] = "文件 [%1] 已存在, 替换它吗?";
inline constexpr char kConvertOntoItself[] = "文件 [%1] 不能转换到它自己!";
inline constexpr char kCreateFailed[] = "创建文件 [%1] 失败!";

} // namespace model::text
