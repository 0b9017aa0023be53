/*
 * Holds the wording that the window, the command line sender, the agent and the web console show,
 * as compile-time constants with no logic of their own. Texts with % conversions are printf-style
 * formats, so the caller has to pass arguments of the right type in the order the text uses them.
 * Many messages are built in two steps: a reason without a full stop is filled first, then placed
 * in the %s of a sentence that supplies the punctuation. Limits such as 222 programs, screens 0-63
 * and 509 bytes are written into several texts as plain digits, so a changed limit has to be
 * changed in each of them.
 */
#pragma once

// The system's own texts: captions, messages, formats and list entries, in UTF-8.
// Formats whose arguments are program text are filled with GBK bytes and shown through
// the GBK codec; all others are filled and shown as UTF-8.
namespace str {

// Captions and titles
inline constexpr char kAppTitle[] = "中文条屏 V1.22";
// The second string lands in the brackets. kTitleNew takes the same two strings but has two spaces
// where this one has a dash.
inline constexpr char kTitleOpened[] = "%s - [%s]";
inline constexpr char kTitleNew[] = "%s  [%s]";
// The doubled percent sign prints one, so 45 gives "45% 已发送".
inline constexpr char kTitleProgress[] = "%d%% 已发送";

// Program list
inline constexpr char kListRow[] = "%03d:%s";
inline constexpr char kCountFormat[] = "%d";
inline constexpr char kPowerOnCaption[] = "右键设置";
inline constexpr char kPowerOnSet[] = "将当前节目设置为开机显示信息?";
inline constexpr char kPowerOnCancel[] = "取消设置的开机显示信息?";
// The 222 is part of the wording, not an argument. kStrictOption and kSenderTextCut repeat it, so
// the three have to change together.
inline constexpr char kListFull[] = "节目表已满, 最多 222 项!";
inline constexpr char kNewProgramCaption[] = "新建节目";

// Editor lists
inline constexpr const char* kEntryModes[] = {"左移", "下移", "上移", "直接显示", "闪烁"};
// Entries 1 and 2 are swapped against kEntryModes: index 1 is 上移 (up) here and 下移 (down) there. An
// index taken from one list must not be used in the other without mapping it.
inline constexpr const char* kConvertEntryModes[] = {"左移", "上移", "下移", "直接显示", "闪烁"};
inline constexpr char kSpeedFormat[] = "  %d  ";
// The width of two keeps one- and two-digit delays aligned: 5 gives two spaces before the digit,
// 24 gives one. kDelayStill is the entry without a number.
inline constexpr char kDelayFormat[] = " %2d ";
inline constexpr char kDelayStill[] = "静止";
inline constexpr char kNumberFormat[] = "%3d";
// Indexes start at 0 and port numbers at 1, so the entry for port n is kPorts[n - 1]; kPorts[2] is
// "Com3".
inline constexpr const char* kPorts[] = {"Com1", "Com2", "Com3", "Com4",
                                         "Com5", "Com6", "Com7", "Com8"};

// File commands
inline constexpr char kNoname[] = "noname.QSD";
// Labels and patterns alternate between single bars, and the double bar ends the list. This one
// holds two pairs: *.qsd and *.*.
inline constexpr char kOpenFilter[] = "VovAve file(*.QSD)|*.qsd|所有文件|*.*||";
inline constexpr char kSaveFilter[] = "条屏数据文件(*.QSD)|*.qsd|所有文件|*.*||";
inline constexpr char kNewCaption[] = "新建文件";
inline constexpr char kNewQuestion[] = "建新文件前保存已修改的数据吗?";
inline constexpr char kOpenCaption[] = "打开";
inline constexpr char kOpenQuestion[] = "保存已修改的数据吗?";
inline constexpr char kReadFailed[] = "读文件 [%s] 失败!";
inline constexpr char kNotValid[] = "不是有效的条屏数据文件!";
inline constexpr char kSaveCaption[] = "保存";
inline constexpr char kSaveFailed[] = "保存文件 [%s] 失败!";
// The limit counts bytes, not characters. A Chinese character usually takes three bytes in UTF-8,
// so 85 of them already fill 255.
inline constexpr char kPathTooLong[] = "路径 [%s] 太长, 最多 255 字节!";

// The file dialogs' type column, where Qt's Chinese catalogue has no text.
inline constexpr char kFolderType[] = "文件夹";
inline constexpr char kDriveType[] = "驱动器";
inline constexpr char kUnknownType[] = "未知";

// Closing
inline constexpr char kExitCaption[] = "退出";
inline constexpr char kExitQuestion[] = "保存已修改的数据文件吗?";

// Sending
inline constexpr char kSendCaption[] = "发送节目";
inline constexpr char kResetCaption[] = "复位条屏";
inline constexpr char kCannotOpenPort[] = "不能打开串口!";
// A question, so it needs a yes or no from the user before the next program is sent;
// kProgramFailed is the plain statement for places where nobody is asked. The number is padded
// with zeros: 7 appears as 007.
inline constexpr char kSendFailed[] = "发送节目%03d失败, 继续下面的发送吗?";
inline constexpr char kProgramFailed[] = "发送节目%03d失败";
inline constexpr char kCommError[] = "通讯出错";
inline constexpr char kCommErrorBang[] = "通讯出错!";

// The communication control: the lamp of its face, and why a call failed (its tooltip).
// Device paths are the file system's bytes; host names are as the settings give them.
inline constexpr char kPortOpen[] = "串口已打开";
inline constexpr char kPortClosed[] = "串口未打开";
inline constexpr char kPortName[] = "COM%d";
// Takes the rejected port as a string, so a value that is not a number can be shown as well.
inline constexpr char kBadPortNumber[] = "串口号无效：%s。";
inline constexpr char kBadBaudRate[] = "不支持的波特率 %d。";
// $USER stays in the text as it is, for the shell to expand when the user runs the command. The
// two strings are the device and, in parentheses, a second name for it.
inline constexpr char kNoPermission[] = "没有权限打开串口设备 %s（%s）：当前用户须属于 dialout 组。"
                                        "请执行 sudo usermod -aG dialout $USER，然后重新登录。";
// Needs three strings where kNoDevice needs two. The third names what should be pointed at the
// real device, so the two formats cannot be exchanged without changing the arguments.
inline constexpr char kNoDeviceAdvice[] = "找不到串口设备 %s（%s）。请检查设备是否接好，"
                                          "或在设置中把 %s 指向实际的设备（如 /dev/ttyUSB0）。";
inline constexpr char kNoDevice[] = "找不到串口设备 %s（%s）。";
inline constexpr char kNotSerialDevice[] = "%s 不是串口设备（%s）。";
inline constexpr char kDeviceBusy[] = "串口设备 %s（%s）正被其他程序占用。";
inline constexpr char kBaudNotSupported[] = "串口设备 %s 不支持波特率 %d。";
// The third string is the reason after the colon. It ends the message, because the format adds no
// full stop.
inline constexpr char kCannotOpenDevice[] = "不能打开串口设备 %s（%s）：%s";
inline constexpr char kPortNotOpen[] = "串口没有打开。";
// The argument is the rejected number; the range 0-63 is fixed wording, repeated in kScreenOption,
// kTargetBadScreen and kAgentHelp.
inline constexpr char kScreenOutOfRange[] = "屏号 %d 超出范围（0-63）。";
inline constexpr char kDeviceHungUp[] = "串口设备 %s 的连接已断开（设备被拔出？）。";
inline constexpr char kWriteFailed[] = "向串口设备 %s 写数据失败：%s";
// The lines' module (the install's lib/barscreen) could not be loaded; the reason names the
// file.
inline constexpr char kLineModuleMissing[] = "端口 %s 的线路模块载入失败：%s。请重新安装本程序。";
inline constexpr char kLineReadFailed[] = "读串口设备 %s 出错：%s";
// The arguments alternate in type: screen number, device string, baud rate. Passing them in
// another order is undefined behaviour in a printf-style call.
inline constexpr char kNoAnswer[] =
    "条屏没有应答（屏号 %d，设备 %s，%d 波特）。请检查连线、屏号和波特率。";
inline constexpr char kTooMuchNoise[] = "线路干扰太多：重发 %d 次后条屏仍未正确收到命令。";
// The three reasons below have no full stop, since this sentence adds it. kRefusedUnknownReason
// has a conversion of its own and must be filled first: code 7 becomes "原因不明（代码 7）" and then goes
// in here.
inline constexpr char kRefused[] = "条屏拒绝了命令：%s。";
inline constexpr char kRefusedUnknownCommand[] = "条屏不认识这个命令";
inline constexpr char kRefusedBadArguments[] = "参数不对";
inline constexpr char kRefusedUnknownReason[] = "原因不明（代码 %d）";
// A port on the network: a serial device server at tcp://HOST:PORT or rfc2217://HOST:PORT.
inline constexpr char kBadNetworkPort[] =
    "端口地址 %s 无效（%s）：应为 tcp://主机:端口 或 rfc2217://主机:端口。";
// The second string is a reason, and the fragments from kHostNotFound to kServerBaudRefused are
// worded to follow the colon. Those with their own conversions (host, baud rate) have to be filled
// before they are placed here.
inline constexpr char kConnectFailed[] = "连接 %s 失败: %s";
inline constexpr char kHostNotFound[] = "找不到主机 %s";
inline constexpr char kLookupTimedOut[] = "查找主机 %s 超时";
inline constexpr char kConnectionRefused[] = "对方拒绝连接（这个端口上没有设备服务器）";
// The three seconds are fixed wording, so a different connection time limit needs a new text here
// too.
inline constexpr char kConnectTimedOut[] = "3 秒内没有连上";
inline constexpr char kNoComPortOption[] = "设备服务器不支持 RFC 2217 的串口设置";
inline constexpr char kNoComPortAnswer[] = "设备服务器没有回应 RFC 2217 的串口设置";
inline constexpr char kServerBaudRefused[] = "设备服务器不能把串口设为 %d 波特";
// From here the network messages are whole sentences again, for a connection that had been made
// and then broke.
inline constexpr char kServerClosed[] = "设备服务器 %s 断开了连接。";
inline constexpr char kConnectionLost[] = "与设备服务器 %s 的连接已断开：%s";
inline constexpr char kNetworkWriteFailed[] = "向设备服务器 %s 发送数据失败：%s";

// Text conversion
inline constexpr char kConvertCaption[] = "文本转换";
inline constexpr char kConvertQuestion[] = "保存当前已修改的数据文件吗?";
inline constexpr char kAutoConvertCaption[] = "自动转换";
inline constexpr char kTextFilter[] = "文本文件(*.txt)|*.txt|所有文件|*.*||";
inline constexpr char kOpenTextFailed[] = "打开文件 [%s] 失败!";
// Ends as a question about the file just written, so it needs a yes or no. The blank line sets the
// path apart from the sentence.
inline constexpr char kConvertDone[] = "转换完成,打开生成的条屏节目文件\n\n%s ?";
inline constexpr char kReplaceQuestion[] = "文件 [%s] 已存在, 替换它吗?";
// For a conversion whose output would be its own source, where writing would destroy the text
// being read.
inline constexpr char kConvertOntoItself[] = "文件 [%s] 不能转换到它自己!";
inline constexpr char kCreateFailed[] = "创建文件 [%s] 失败!";

// Command line (barscreen --help)
inline constexpr char kCliDescription[] = "中文条屏: 编辑条屏节目表, 发送到条屏。";
inline constexpr char kCliFileName[] = "文件";
inline constexpr char kCliFileHelp[] = "打开这个条屏数据文件 (.qsd), 而不是上次的文件。";
inline constexpr char kCliFileSyntax[] = "[文件]";
inline constexpr char kCliOneFile[] = "只能打开一个文件。";

// The colour radios, in the order of the colour bytes 0-3.
inline constexpr const char* kColours[] = {"黄色", "绿色", "红色", "混色"};

// The command line sender (barscreen-cli). Messages go to standard error after the program's
// name; the window's own texts (kCannotOpenPort, kProgramFailed, ...) are used where it has
// them, followed by the control's reason.
// barscreen-cli --help, made from its command table: each command and option with its text
// beside it; a text's further lines go under its first.
inline constexpr char kSenderUsage[] = R"(用法: barscreen-cli 命令 [选项] [参数]
不开窗口发送条屏节目、转换文本、查看节目表, 供脚本和定时任务使用。
)";
inline constexpr char kSenderCommandsHeading[] = "命令:";
inline constexpr char kSenderStdinNote[] =
    "文件或文字写成 \"-\" 时从标准输入读。选项可以写在参数前面, 也可以写在后面。";
inline constexpr char kSenderOptionsHeading[] = "选项:";
// Scripts depend on these numbers, so the values the program returns have to match this text. With
// a broker, 3 and 4 get the further meanings given in kSenderFleetExit.
inline constexpr char kSenderExitStatuses[] = R"(退出状态:
  0  完成
  1  命令行不对
  2  文件或文字不能用: 读不了、不是有效的节目文件、写不了, 或文字不能发送;
     schedule: 时间表有错误
  3  不能打开串口
  4  条屏出错: 节目发送失败 (消息里有节目号), 或条屏没有接受参数、复位;
     send --to: 有目标没有收到整个节目表 (包括串口打不开)
)";
inline constexpr char kSenderFleetHeading[] =
    "通过 MQTT 服务器发送到各地的屏 (每个屏旁边运行 barscreen-agent):";
// The leading spaces are part of the layout: the second line is indented so that its text stands
// in the column beside the commands.
inline constexpr char kSenderFleetImmediate[] =
    "  live / insert 文字 --broker ... --to 屏, reset --broker ... --to 屏\n"
    "                         直播、插播、复位这些屏";
inline constexpr char kSenderFleetExit[] =
    "  退出状态 3: 连不上服务器或被拒绝; 4: 有屏没有在时间内报告完成";
// The commands' operands and the options' values as the help names them, and their texts.
namespace help {
// The nested namespace lets the help use short names such as kSend, kPort and kFile apart from the
// message names around it.
inline constexpr char kListFile[] = "文件.qsd";
inline constexpr char kText[] = "文字";
inline constexpr char kTextFile[] = "文本.txt";
// The -o stands among the operands because preview cannot do without it; kSenderNeedsOutput is the
// message when it is absent. convert has a default output name and so does not list it.
inline constexpr char kPreviewOperands[] = "文件.qsd -o 图.png";
inline constexpr char kPublishOperands[] = "文件.qsd --to 屏";
inline constexpr char kPort[] = "串口";
inline constexpr char kNumber[] = "N";
inline constexpr char kTargets[] = "目标[,目标...]";
inline constexpr char kFile[] = "文件";
inline constexpr char kChars[] = "字数";
inline constexpr char kColour[] = "颜色";
inline constexpr char kMode[] = "方式";
inline constexpr char kSeconds[] = "秒";
inline constexpr char kPixels[] = "像素";
inline constexpr char kAddress[] = "地址";
inline constexpr char kScreens[] = "屏";
inline constexpr char kEncoding[] = "编码";
inline constexpr char kDuration[] = "时间";
// The file is in brackets because show works without one when a broker is given.
// kScheduleNeedsFile and kScheduleShowNeedsNoFile are the messages for the two wrong combinations.
inline constexpr char kScheduleOperands[] = "check|show|publish [时间表]";
inline constexpr char kFolder[] = "文件夹";
// The quotes belong to the value as typed: date and time are separated by a space, and without
// quotes the shell would pass two arguments.
inline constexpr char kAtValue[] = "\"YYYY-MM-DD HH:MM:SS\"";

// States the order of a full send: power-on program, the programs, the screen's four parameters,
// then the reset.
inline constexpr char kSend[] = "发送整个节目表, 如 \"全部发送\": 开机节目、每个节目,\n"
                                "然后屏的四个参数和复位; 按线路速度发送, 不等定时器";
inline constexpr char kLive[] = "直播一个节目 (如按钮 \"直播\")";
inline constexpr char kInsert[] = "插播一个节目 (如按钮 \"插播\")";
inline constexpr char kReset[] = "复位条屏 (如 \"复位条屏\")";
inline constexpr char kConvert[] = "把文本文件转换成节目文件, 每行一个节目 (如 \"文本转换\")";
inline constexpr char kShow[] = "列出节目表";
inline constexpr char kPreview[] = "把每个节目画成条屏上的样子, 一行一个节目";
inline constexpr char kPublish[] = "发布节目表 (保留消息), 等每个屏报告收到";
inline constexpr char kStatus[] = "列出每个屏的状态 (--json 输出 JSON)";
inline constexpr char kClock[] = "设置条屏的时钟 (节目显示的日期时间): 本机的当地时间,\n"
                                 "或 --at 给的时间";
// Each action has its own part, ended by a semicolon and a line break. check and publish both
// promise exit status 2 for a schedule with mistakes, and publish then sends nothing, so screens
// keep what they had.
inline constexpr char kSchedule[] =
    "check: 检查时间表, 列出每个错误的文件和行 (有错误时退出状态 2);\n"
    "show: 显示现在 (或 --at 的时间) 该放哪个节目表, 下一个是什么、什么时候开始;\n"
    "publish 时间表 --broker 地址 --to 屏: 连同用到的节目表发布 (保留消息),\n"
    "等每个屏报告收到; 有错误时什么也不发布 (退出状态 2);\n"
    "show --broker 地址 --to 屏 (不给时间表): 按服务器保留的时间表显示每个屏";

inline constexpr char kPortOption[] = "COM1-COM8 (按设置文件、BARSCREEN_COMn 找设备), 或设备路径;\n"
                                      "默认是设置里的 CommPort";
// Starting at program N leaves out the power-on program, unlike a plain send, which begins with
// it.
inline constexpr char kFromOption[] =
    "send: 从第 N 个节目开始 (如 \"从当前位置发送\", 不发开机节目)";
inline constexpr char kKeepGoingOption[] = "send: 节目发送失败时接着发送下面的节目, 报告每个失败";
inline constexpr char kToOption[] = "send, clock: 发送到这些条屏; 目标是串口 (如 --port) 加可选的\n"
                                    "\"@屏号\": COM1@5, /dev/ttyUSB0@3, tcp://主机:4001@0,\n"
                                    "rfc2217://主机:3001; 没有屏号时用节目文件的屏号。\n"
                                    "不同线路同时发送, 同一线路 (同一设备或主机:端口)\n"
                                    "上的条屏一个接一个发送; 最后列出每个目标的结果";
inline constexpr char kToFileOption[] = "send, clock: 目标表, 每行一个目标, 后面可以跟名称;\n"
                                        "\"#\" 开头的行是注释";
inline constexpr char kJsonOption[] = "show: 输出 JSON; send --to: 结果表输出成 JSON";
// clock has no program file to take a screen number from, so this option fills in for targets
// without "@". send --to falls back on the file's number instead.
inline constexpr char kScreenOption[] = "屏号 0-63, 默认 0; clock --to: 目标没有 \"@屏号\" 时用它";
inline constexpr char kWidthOption[] = "屏宽 5-30 个字, 默认 8";
// The names follow the colour bytes 0-3, as kColours does: red is third in both, byte 2.
inline constexpr char kColourOption[] = "yellow green red mixed (黄色 绿色 红色 混色), 默认 yellow";
// The order is that of kEntryModes (down before up), not that of kConvertEntryModes.
inline constexpr char kModeOption[] =
    "left down up direct flash (左移 下移 上移 直接显示 闪烁), 默认 left";
inline constexpr char kSpeedOption[] = "速度 0-9, 默认 0";
// still is a word rather than a number, since 0 already means no delay. kSenderDelayValues states
// the same range in its error text.
inline constexpr char kDelayOption[] = "延时 0-24 秒, 或 still (静止), 默认 0";
inline constexpr char kDateOption[] = "播放完后显示日期时间";
// Units can be combined: 1h30m is 90 minutes, or 5400 seconds. On a serial port the command itself
// has to stay running to take the message down, so interrupting it leaves the message on the
// screen.
inline constexpr char kForOption[] = "live, insert: 显示这么久 (如 90s、20m、2h、1h30m) 后撤下,\n"
                                     "节目表接着播放; 用串口时命令等到那时撤下, Ctrl-C 则留在屏上";
inline constexpr char kOutputOption[] = "convert: 节目文件, 默认是文本文件名换成 .qsd;\n"
                                        "preview: PNG 图片; \"-\" 是标准输出";
// Covers two losses that are otherwise reported as notes by kSenderTextCut and
// kSenderReplacedChars: programs beyond 222, and characters turned into "?".
inline constexpr char kStrictOption[] =
    "convert: 文本超过 222 个节目或有字符换成了 \"?\" 时不写文件 (退出状态 2)";
inline constexpr char kEncodingOption[] =
    "convert: 文本的编码 auto (按内容判断, 默认)、utf-8 或 gbk";
inline constexpr char kForceOption[] = "convert, preview: 替换已有的文件";
// The power-on program's number, 224, lies above the 222 ordinary programs, so it cannot be
// confused with one of them.
inline constexpr char kProgramOption[] = "preview: 只画第 N 个节目 (开机节目是 224)";
inline constexpr char kDotOption[] = "preview: 点距 2-8 像素, 默认 4";
inline constexpr char kFontOption[] = "preview: Unifont .hex 点阵字库";
// The same option has two uses: clock writes the time to the screen, while schedule show just
// evaluates the schedule as of that time. kScheduleAtOnlyShow rejects it for the other schedule
// actions.
inline constexpr char kAtOption[] = "clock: 设成这个时间, 不用本机时钟;\n"
                                    "schedule show: 按这个当地时间看";
inline constexpr char kLibraryOption[] = "schedule: 时间表用到的节目表在这个文件夹,\n"
                                         "不在时间表所在的文件夹";
inline constexpr char kQuietOption[] = "不显示进度";
inline constexpr char kHelpOption[] = "显示本帮助";
inline constexpr char kVersionOption[] = "显示版本";
// The scheme decides the default port: 1883 for mqtt, 8883 for mqtts, which runs over TLS.
inline constexpr char kBrokerOption[] =
    "mqtt://主机[:端口] (1883), 或 mqtts://主机[:端口] (8883, TLS)";
// In MQTT "+" matches exactly one level, so 站点/+ is every screen of one site and +/屏名 is that name
// at every site.
inline constexpr char kScreensOption[] =
    "站点/屏名, 站点/+, +/屏名 或 +/+, 几个用逗号分开; status 默认 +/+";
inline constexpr char kCredentialsOption[] =
    "账号文件: 第一行用户名, 第二行密码; 只能是主人能读写 (0600)";
inline constexpr char kCaFileOption[] = "mqtts: 给服务器证书签名的机构的证书 (PEM)";
// 0 means not waiting at all, not waiting without end; the longest wait is 3600 seconds, one hour.
inline constexpr char kTimeoutOption[] = "等屏报告的时间, 0-3600, 默认 30; 0 是不等";
} // namespace help
// A rule for the last %s of kSenderBadValue, hence no full stop. The date has to exist: 2027-02-29
// has the right form but is refused, as 2027 is not a leap year.
inline constexpr char kAtValues[] = "要 \"YYYY-MM-DD HH:MM:SS\" 格式的、存在的日期和时间";
inline constexpr char kClockAtYears[] = "条屏的时钟只能设 2000 到 2099 年";
inline constexpr char kClockHostYear[] =
    "本机时钟的年份 %d 不在条屏能记的 2000 到 2099 年之间, 请用 --at 给出时间。";
inline constexpr char kClockFailed[] = "设置条屏时钟失败";
// The schedule file: "文件:行: 错误".
inline constexpr char kScheduleTooShort[] =
    "一行要有日子、时间段和节目表, 如 \"mon-fri 08:00-18:00 营业.qsd\"";
inline constexpr char kScheduleBadDays[] =
    "日子 \"%s\" 不对: 要 mon tue wed thu fri sat sun, 用 \"-\" 连成一段、用 \",\" 分开, 或 daily";
// 24:00 is accepted as an end so that a window can reach midnight; as a start the hour stops at
// 23.
inline constexpr char kScheduleBadWindow[] =
    "时间段 \"%s\" 不对: 要 HH:MM-HH:MM, 时 0-23、分 0-59 (结束可以是 24:00)";
// Equal times count as an empty window, not as a whole day: 08:00-08:00 is a mistake, and a whole
// day is written 00:00-24:00.
inline constexpr char kScheduleEmptyWindow[] = "时间段 \"%s\" 开始和结束一样, 是空的";
inline constexpr char kScheduleNoValue[] = "\"%s\" 后面缺少值";
inline constexpr char kScheduleBadDate[] = "日期 \"%s\" 不对: 要存在的日期 YYYY-MM-DD";
inline constexpr char kScheduleBadPriority[] = "优先级 \"%s\" 不对: 要 1 到 99 之间的整数";
inline constexpr char kScheduleUnknownWord[] = "不认识 \"%s\": 节目表后面只能有 from、to、priority";
// Applies when to lies before from. Equal dates do not match this wording and give a period of one
// day.
inline constexpr char kScheduleDatesReversed[] = "结束日期 (to) 在开始日期 (from) 之前";
inline constexpr char kScheduleBadDefault[] =
    "默认节目表 \"%s\" 不对: 要写成 \"default = 平时.qsd\"";
// The number is the line of the earlier default, so that the reader can find both.
inline constexpr char kScheduleTwoDefaults[] = "第 %d 行已经给了默认节目表";
inline constexpr char kScheduleUnknownList[] = "找不到节目表 \"%s\" (在 %s)";
// One priority is enough as an argument because both entries share it. Overlapping entries with
// different priorities are not described as a mistake: the priority decides between them.
inline constexpr char kScheduleOverlap[] = "和第 %d 行的时间重叠, 优先级都是 %d";
inline constexpr char kScheduleEmpty[] = "时间表是空的: 没有条目, 也没有默认节目表";
inline constexpr char kScheduleTooLarge[] = "文件太大: 时间表最多 %d MB";
inline constexpr char kScheduleTooMany[] = "条目太多: 时间表最多 %d 个条目";
inline constexpr char kScheduleNotUtf8[] = "文件不是有效的 UTF-8";
inline constexpr char kScheduleUnreadable[] = "读不了: %s";
// Wraps a schedule mistake with its place: file, line, text, as in "a.txt:3: ...".
// kScheduleFileMistake is the form without a line, for troubles of the whole file such as its size
// or encoding.
inline constexpr char kScheduleMistake[] = "%s:%d: %s";
inline constexpr char kScheduleFileMistake[] = "%s: %s";
// The last string joins the text inside the parentheses, which is why kScheduleFineDefault begins
// with a comma. Three entries and a default read "(3 个条目, 有默认节目表)".
inline constexpr char kScheduleFine[] = "%s: 没有错误 (%d 个条目%s)。\n";
inline constexpr char kScheduleFineDefault[] = ", 有默认节目表";
inline constexpr char kScheduleNoSuchAction[] =
    "schedule 后面要 check、show 或 publish, 不是 \"%s\"。";
// The total needs a long long for %lld, while the limit is an int in MB. Mixing up the two types
// breaks the arguments that follow.
inline constexpr char kScheduleListsTooLarge[] =
    "%s: 时间表用到的节目表一共 %lld 字节, 超过了代理程序能收的 %d MB";
inline constexpr char kScheduleCheckNoBroker[] = "schedule check 不用 --broker。";
inline constexpr char kScheduleNeedsFile[] = "schedule %s 后面要时间表文件。";
inline constexpr char kScheduleShowNeedsNoFile[] =
    "schedule show --broker 不用时间表文件: 显示服务器上每个屏的时间表。";
inline constexpr char kScheduleNoneOnScreen[] = "%s: 没有时间表\n";
// These reports end with their own line break, unlike the error messages around them, so the
// caller must not add another.
inline constexpr char kScheduleOfScreen[] = "%s: 时间表发布于 %s, 时区 %s\n";
inline constexpr char kScheduleUnreadableOnScreen[] = "%s: 服务器上的时间表不能用\n";
inline constexpr char kScheduleAtOnlyShow[] = "--at 只用于 schedule show。";
// The second string is a description built first from kScheduleEntryOf, kScheduleDefaultOf or
// kScheduleNothing. The same descriptions suit kScheduleNext, and kScheduleNeverChanges stands in
// its place when no change follows.
inline constexpr char kScheduleNow[] = "现在 %s: %s\n";
inline constexpr char kScheduleNext[] = "然后 %s 起: %s\n";
inline constexpr char kScheduleNeverChanges[] = "以后一直不变\n";
inline constexpr char kScheduleEntryOf[] = "%s (第 %d 行)";
inline constexpr char kScheduleDefaultOf[] = "%s (默认)";
inline constexpr char kScheduleNothing[] = "没有节目表 (没有到时的条目, 也没有默认)";
inline constexpr char kSenderSeeHelp[] = "用 barscreen-cli --help 查看用法。";
inline constexpr char kSenderNoCommand[] = "缺少命令。";
inline constexpr char kSenderUnknownCommand[] = "没有命令 \"%s\"。";
// The two dashes are in the format, so the option name is passed without them: "json", not
// "--json".
inline constexpr char kSenderOptionNotFor[] = "选项 --%s 不用于命令 %s。";
// The wanted count comes before the given one: two operands needed and one typed reads "要 2 个参数,
// 给了 1 个".
inline constexpr char kSenderArguments[] = "命令 %s 要 %d 个参数, 给了 %d 个。";
// The third string is a rule starting with 要, and the full stop is added here. For --screen 64,
// kSenderRange is first filled with 0 and 63, then placed after the colon.
inline constexpr char kSenderBadValue[] = "选项 --%s 的值 \"%s\" 不对: %s。";
inline constexpr char kSenderRange[] = "要 %d 到 %d 之间的整数";
inline constexpr char kSenderDelayValues[] = "要 0 到 24 之间的整数, 或 still (静止)";
// The limit of 168h is seven days, or 604800 seconds.
inline constexpr char kSenderForValues[] =
    "要一段时间, 如 90s、20m、2h 或 1h30m (秒、分、时), 最长 168h";
inline constexpr char kSenderLiveUntil[] = "节目显示到 %s, 然后撤下 (Ctrl-C: 留在屏上)";
inline constexpr char kSenderOneOf[] = "要 %s 之一";
inline constexpr char kSenderWholeNumber[] = "要整数";
inline constexpr char kSenderNoDevice[] = "找不到串口设备 %s。请检查设备是否接好、路径是否写对。";
inline constexpr char kSenderBadPort[] = "要 COM1-COM8, 或设备路径";
inline constexpr char kSenderNeedsOutput[] = "命令 %s 要用 -o 给出输出文件。";
inline constexpr char kSenderNoProgram[] = "没有第 %d 个节目 (节目表有 %d 个节目)。";
inline constexpr char kSenderStdinFailed[] = "读标准输入失败。";
inline constexpr char kSenderNotAFile[] = "不是普通文件 (是设备)";
inline constexpr char kSenderTextCut[] = "注意: 文本超过 222 个节目, 只转换了前 222 个。";
// Takes the line as a string rather than a number, which leaves room for several line numbers in
// one note.
inline constexpr char kSenderReplacedChars[] =
    "注意: 第 %s 行有没有 GBK 编码的字符 (或不是有效的 UTF-8), 换成了 \"?\"。";
inline constexpr char kSenderStrictRefused[] = "有 --strict: 没有写节目文件。";
// Standard input can be read through just once, so a second "-" would find nothing left.
inline constexpr char kSenderStdinTwice[] = "只有一个标准输入: 只能有一个参数是 \"-\"。";
inline constexpr char kSenderStdoutFailed[] = "写标准输出失败, 输出不完整。";
inline constexpr char kSenderArgumentNotUtf8[] =
    "参数 \"%s\" 不是有效的 UTF-8 (也许是 GBK 的文件名), 不能用: 请把文件改成 UTF-8 的名字。";
inline constexpr char kSenderNotUtf8[] = "文字不是有效的 UTF-8。";
// The character is shown itself and by its code point. %04X sets a minimum of four digits: 0xE9
// gives U+00E9, while 0x1F600 keeps its five.
inline constexpr char kSenderNoGbk[] = "文字里的字符 \"%s\" (U+%04X) 没有 GBK 编码, 不能发送。";
// A control character has no visible form, so its code point alone is given: a tab reads U+0009.
inline constexpr char kSenderControlChar[] = "文字里有控制字符 U+%04X, 不能发送。";
inline constexpr char kSenderNoText[] = "没有文字。";
// Says the text passed a number of bytes, without its full length; kSenderTextTooLong gives the
// exact length. The limit counts GBK bytes, two for a Chinese character, so 254 of them (508
// bytes) leave room for one ASCII letter.
inline constexpr char kSenderTextFar[] = "文字超过 %d 字节, 最多 509 字节 (GBK)。";
inline constexpr char kSenderTextTooLong[] = "文字有 %d 字节 (GBK), 最多 509 字节。";
inline constexpr char kSenderOutputIsInput[] = "输出文件 [%s] 就是输入文件, 没有写它。";
inline constexpr char kSenderOutputNotFile[] =
    "[%s] 不是普通文件 (是文件夹或设备), 不能写成输出文件。";
inline constexpr char kSenderExists[] = "文件 [%s] 已存在, 没有替换它 (要替换, 加 --force)。";
inline constexpr char kSenderNoFont[] = "不能读点阵字库 %s (Debian 软件包 unifont)。";
// The width here is in dots, from 1 to 1024, whereas kWidthOption counts characters.
inline constexpr char kSenderBadWidth[] = "屏宽 %d 点, 条屏没有这样的宽度 (1-1024)。";
inline constexpr char kSenderNothingToDraw[] = "节目表里没有节目。";
inline constexpr char kSenderPictureTooLarge[] =
    "图片太大, 画不出来; 请用 --program 或更小的 --dot。";
inline constexpr char kSenderWriteFailed[] = "写文件 [%s] 失败!";
inline constexpr char kSenderSummary[] = "发送了 %d 个节目, %d 个失败。";
// The progress on a terminal, after its bar: programs sent of all, bytes on the line, time left.
inline constexpr char kSenderProgress[] = "%d/%d 个节目  %.1f KB  剩余 %d:%02d";
// send --to, --to-file: one list to many screens.
inline constexpr char kTargetBad[] = "目标 \"%s\" 不对: %s。";
// This and the next two complete kTargetBad, which adds the full stop. In kTargetFileLine the
// finished message in turn follows the file and line number.
inline constexpr char kTargetEmpty[] = "目标是空的";
inline constexpr char kTargetBadScreen[] = "屏号要 0 到 63 之间的整数";
inline constexpr char kTargetBadPort[] =
    "要 COM1-COM8、设备路径、tcp://主机:端口 或 rfc2217://主机:端口";
inline constexpr char kTargetFileLine[] = "%s 第 %d 行: %s";
inline constexpr char kTargetNone[] = "没有目标。";
// --port names one line and --to names its own ports, so accepting both would leave two answers to
// where the list goes.
inline constexpr char kTargetPortAndTo[] = "--port 不能和 --to、--to-file 一起用。";
inline constexpr char kTargetJsonAlone[] = "send 只在有 --to 或 --to-file 时用 --json。";
inline constexpr char kTargetSent[] = "已发送";
inline constexpr char kTargetWaiting[] = "等待线路";
// Needs a double and rounds to one decimal: 12.34 gives "12.3 秒".
inline constexpr char kTargetSeconds[] = "%.1f 秒";
// The four headings are in column order, so the cells of each result row have to come in the same
// order.
inline constexpr const char* kTargetHeadings[] = {"名称", "目标", "时间", "结果"};
inline constexpr char kTargetSummary[] = "%d 个目标: %d 个已发送, %d 个失败。";
// show: the list as a person reads it.
inline constexpr char kShowHeader[] = "屏号 %d, 屏宽 %d 点 (%d 字), %d 个节目";
inline constexpr char kShowPowerOn[] = "开机节目";
inline constexpr char kShowSpeed[] = "速度 %d";
// Stands where kShowSpeed would, for a program that has no speed to show.
inline constexpr char kShowNoSpeed[] = "速度 -";
inline constexpr char kShowDelay[] = "延时 %d 秒";
inline constexpr char kShowDelayTenths[] = "延时 %d.%d 秒";
inline constexpr char kShowDelayStill[] = "延时 静止";
inline constexpr char kShowDateTime[] = "日期时间";
// Gives a colour by its number when no name applies; kColours has names for 0-3.
inline constexpr char kShowColourNumber[] = "颜色%d";

// The fleet over MQTT: the broker, the agents beside the screens, barscreen-cli's commands.
inline constexpr char kFleetBadBroker[] =
    "服务器地址 \"%s\" 不对: 要 mqtt://主机[:端口] 或 mqtts://主机[:端口]。";
inline constexpr char kFleetNoCredentials[] = "不能读账号文件 [%s]!";
inline constexpr char kFleetCredentialsOpen[] =
    "账号文件 [%s] 别的用户也能读写, 不用它: 请设为只有主人能读写 (chmod 600)。";
inline constexpr char kFleetBadCredentials[] = "账号文件 [%s] 不对: 第一行是用户名, 第二行是密码。";
inline constexpr char kFleetNoCaFile[] = "不能用证书文件 [%s]!";
inline constexpr char kFleetCaWithoutTls[] = "证书文件只用于 mqtts:// (TLS) 的服务器。";
inline constexpr char kFleetNoThread[] = "不能启动网络线程。";
inline constexpr char kFleetRefused[] = "服务器 %s 拒绝连接: %s";
inline constexpr char kFleetUnreachable[] = "连接服务器 %s 失败: %s";
inline constexpr char kFleetUntrusted[] = "服务器 %s 的证书不可信: %s";
// A reason without punctuation, able to follow the colon of kFleetUnreachable when there is no
// error text from the system.
inline constexpr char kFleetNoAnswer[] = "没有回答";
inline constexpr char kFleetNotTaken[] = "服务器没有收下全部消息。";
// Names the field and then a rule such as kFleetNeedsText or kFleetUtcTime, both of which start
// with 要 to read on after the colon.
inline constexpr char kFleetBadField[] = "消息的 \"%s\" 不对: %s。";
inline constexpr char kFleetNotJson[] = "消息不是 JSON 对象。";
inline constexpr char kFleetNeedsText[] = "要一段文字";
inline constexpr char kFleetUtcTime[] = "要 UTC 时间, 如 2027-01-20T08:20:00Z";
// "+" and "#" are excluded because MQTT reads them as wildcards in a topic filter, and the name
// becomes part of the topic.
inline constexpr char kFleetNameRule[] = "要 站点/屏名, 不含 + # 和控制字符";
inline constexpr char kFleetBadTarget[] =
    "--to 的值 \"%s\" 不对: 要 站点/屏名、站点/+、+/屏名 或 +/+, 几个用逗号分开。";
inline constexpr char kFleetNeedsOption[] = "缺少选项 --%s (命令 %s)。";
// With a broker the sender never touches the wire; port and screen number are the agent's own
// settings, so giving them here would have no effect.
inline constexpr char kFleetPortAndBroker[] =
    "--port 和 --screen 不能和 --broker 一起用: 串口和屏号由每个屏的 barscreen-agent 设定。";
inline constexpr char kFleetNoMatch[] = "没有屏符合 %s。";
inline constexpr char kFleetNotAll[] = "不是每个屏都在 %d 秒内报告完成。";
inline constexpr char kFleetTaken[] = "完成";
inline constexpr char kFleetNoStatus[] = "没有代理程序的消息";
inline constexpr char kFleetOffline[] = "离线";
inline constexpr char kFleetNoReport[] = "没有报告";
inline constexpr char kFleetYes[] = "是";
inline constexpr char kFleetNo[] = "否";
inline constexpr char kFleetClockRefused[] = "屏不接受";
// The columns are spaced for the terminal, where a Chinese character is two cells wide but three
// bytes in UTF-8. Rows have to be padded by cells, since padding by bytes would shift them against
// this header.
inline constexpr char kFleetStatusHeader[] = "屏                       在线 节目表       命令   "
                                             "时间                 校时                 结果";

// barscreen-agent
inline constexpr char kAgentHelp[] =
    R"(用法: barscreen-agent --broker 地址 --name 站点/屏名 --port 串口 [选项]
在屏旁边运行: 从 MQTT 服务器接收 barscreen/站点/屏名/ 下的 list (节目表)、schedule
(时间表)、live、insert、reset, 发送到屏, 在 barscreen/站点/屏名/status 报告结果。

选项 (也可以写在 --config 文件里, 一行一个 "选项 = 值"):
  --broker 地址          mqtt://主机[:端口] (1883), 或 mqtts://主机[:端口] (8883, TLS)
  --name 站点/屏名       这个屏在机群里的名字
  --port 串口            COM1-COM8, 设备路径, 或 tcp://主机:端口, rfc2217://主机:端口
  --screen N             屏号 0-63; 默认用节目表里的屏号
  --credentials 文件     账号文件: 第一行用户名, 第二行密码; 只能是主人能读写 (0600)
  --ca-file 文件         mqtts: 给服务器证书签名的机构的证书 (PEM)
  --state 目录           记下屏上节目表摘要的目录; 默认 $STATE_DIRECTORY,
                         或 $XDG_STATE_HOME/barscreen (~/.local/state/barscreen)
  --time-zone 时区       时间表和条屏的时钟按这个时区 (如 Europe/Berlin); 默认系统的时区
  --discovery            向 Home Assistant 通告这个屏 (MQTT discovery)
  --forget               撤下已退役的屏在 Home Assistant 的通告, 然后退出 (不用 --port)
  --config 文件          配置文件
  -h, --help             显示本帮助
  -v, --version          显示版本
)";
inline constexpr char kAgentNoConfig[] = "不能读配置文件 [%s]!";
inline constexpr char kAgentBadConfigLine[] =
    "配置文件 %s 第 %d 行不对: 要 \"选项 = 值\", 选项见 --help。";
inline constexpr char kAgentBadValue[] = "选项 --%s 的值 \"%s\" 不对: %s。";
inline constexpr char kAgentZoneRule[] = "要 IANA 时区名, 如 Asia/Shanghai 或 Europe/Berlin";
inline constexpr char kAgentNeeds[] = "缺少选项 --%s。";
inline constexpr char kAgentOperand[] = "多余的参数 \"%s\"。";
inline constexpr char kAgentConnected[] = "%s: 已连接服务器 %s";
inline constexpr char kAgentStateNotSaved[] = "写状态文件 [%s] 失败!";
// For a message whose end time, the argument, has already passed when it is handled.
inline constexpr char kAgentMessageOver[] = "消息在 %s 已到期, 不再显示。";
inline constexpr char kAgentRetry[] = "%s: %d 秒后重发节目表";
// The first report of a failed connection; later ones use kAgentStillUnreachable, which adds the
// number of failures since the last report. That one takes name, server, count, then reason, so
// its third argument is an integer.
inline constexpr char kAgentUnreachable[] = "%s: 连接服务器 %s 失败: %s (之后每分钟最多报告一次)";
inline constexpr char kAgentStillUnreachable[] =
    "%s: 连接服务器 %s 仍然失败 (上次报告后又失败 %d 次): %s";
// An MQTT broker drops the older connection when a second client arrives with the same identifier.
// Waiting before reconnecting keeps the two from pushing each other out in rapid turns.
inline constexpr char kAgentTakenOver[] =
    "%s: 另一个客户端用同一个客户端标识连上了服务器 %s, 把本代理程序挤掉了; %d 秒后再连接";
inline constexpr char kAgentForgotten[] = "%s: 已撤下 Home Assistant 的通告";
inline constexpr char kAgentNotForgotten[] = "%s: 服务器没有在 %d 秒内收下撤下通告的消息。";
inline constexpr char kAgentStateNotAFile[] = "状态文件 [%s] 不是普通文件, 不用它!";
inline constexpr char kAgentBadStamp[] = "节目表消息的第一行 (发布时间和序号) 不对。";
// A refusal is not taken as final: the next attempt comes a day later at the same time.
inline constexpr char kAgentClockRefused[] =
    "%s: 屏不接受校时 (%s), 也许是没有时钟的旧屏; 到明天这个时间再试。";
inline constexpr char kAgentClockHostYear[] =
    "%s: 本机时钟的年份 %d 不在条屏能记的 2000 到 2099 年之间, 不校时。";
// The time of the arriving list comes first, then that of the list the screen holds. Comparing
// them stops a late or repeated message from replacing newer content.
inline constexpr char kAgentOlderList[] =
    "节目表 (发布于 %s) 比屏已收下的 (发布于 %s) 旧, 不发送。";
inline constexpr char kAgentBadSchedule[] =
    "时间表消息不对: 第一行 (发布时间、序号和节目表摘要) 或时间表的文字不能用。";
inline constexpr char kAgentScheduleMistake[] = "时间表第 %d 行: %s";
// The lists a schedule uses travel in the same publication, so a name without its list cannot be
// played and is reported here.
inline constexpr char kAgentScheduleNoList[] = "时间表用到的节目表 \"%s\" 没有一起发布。";
inline constexpr char kAgentOlderSchedule[] =
    "时间表 (发布于 %s) 比屏已收下的 (发布于 %s) 旧, 不用它。";
inline constexpr char kAgentScheduleInForce[] = "%s: 时间表 (发布于 %s) 生效";
// The newer publication wins: a list published after the schedule replaces it instead of being
// overruled at the next change of entry.
inline constexpr char kAgentScheduleEnded[] = "%s: 收到更新的节目表, 时间表结束";
// The conversion is signed and 64 bits wide, so the caller passes a long long; a jump backwards of
// one hour can be shown as -3600.
inline constexpr char kAgentClockMoved[] = "%s: 系统时钟跳了 %lld 秒, 重新计算时间表";

// barscreen-web, the console in a browser: its messages, and the page's texts in Chinese and
// English (the page asks for them in the language the browser prefers).
inline constexpr char kWebHelp[] =
    R"(用法: barscreen-web --broker 地址 --listen 地址:端口 --users 文件 --lists 目录 [选项]
       barscreen-web --add-user 名字 --role viewer|operator|admin --users 文件
在浏览器里管理机群的屏: 看每个屏的状态, 编辑节目表, 发布到选中的屏, 直播、插播、复位。

选项 (也可以写在 --config 文件里, 一行一个 "选项 = 值"):
  --broker 地址          mqtt://主机[:端口] (1883), 或 mqtts://主机[:端口] (8883, TLS)
  --credentials 文件     服务器账号文件: 第一行用户名, 第二行密码; 只能是主人能读写 (0600)
  --ca-file 文件         mqtts: 给服务器证书签名的机构的证书 (PEM)
  --listen 地址:端口     网页的地址, 默认 127.0.0.1:8080
  --users 文件           用户文件 (只有 Argon2id 散列, 0600)
  --lists 目录           节目表库 (.qsd 文件)
  --record 文件          发送记录, 默认在节目表库里的 .record.json
  --cert 文件, --key 文件  直接用 TLS (HTTPS): 证书和私钥 (PEM)
  --secure-cookie        在 HTTPS 反向代理后面: 会话 cookie 只走 HTTPS
  --idle 分钟            会话不用多久失效, 1-1440, 默认 30
  --trusted-proxy 地址   前面的反向代理 (如 127.0.0.1): 它转来的请求按 X-Forwarded-For 的
                         最后一个地址算来源 (登录失败的限速按来源)
  --add-user 名字        添加或修改用户, 密码从终端 (两次) 或标准输入的第一行读
  --role 角色            viewer 只看, operator 还能编辑和发送, admin 还能看用户
  --config 文件          配置文件
  -h, --help             显示本帮助
  -v, --version          显示版本
)";
inline constexpr char kWebProxyRule[] = "要一个 IP 地址, 如 127.0.0.1";
inline constexpr char kWebNoUsers[] = "不能读用户文件 [%s]!";
inline constexpr char kWebUsersOpen[] =
    "用户文件 [%s] 别的用户也能读写, 不用它: 请设为只有主人能读写 (chmod 600)。";
inline constexpr char kWebBadUsersLine[] = "用户文件 %s 第 %d 行不对: 要 \"名字 角色 散列\"。";
// Content of the users file rather than a message: the "#" marks it as a comment line, and the
// line break keeps the first user off it.
inline constexpr char kWebUsersHeader[] =
    "# barscreen-web 的用户: 名字 角色 Argon2id 散列 (用 barscreen-web --add-user 修改)\n";
inline constexpr char kWebUsersNotSaved[] = "写用户文件 [%s] 失败!";
inline constexpr char kWebBadUserName[] = "用户名 \"%s\" 不对: 要 1-64 个字母、数字或 . _ - @。";
// Both prompts end in a space and no line break, so that the typing follows on the same line. The
// password is asked for twice to catch a slip, which kWebPasswordsDiffer reports.
inline constexpr char kWebPasswordPrompt[] = "密码: ";
inline constexpr char kWebPasswordAgain[] = "再输入一次: ";
inline constexpr char kWebPasswordsDiffer[] = "两次输入的密码不一样。";
inline constexpr char kWebPasswordEmpty[] = "密码不能为空。";
inline constexpr char kWebNoRandom[] = "不能启动密码库 (libsodium)。";
inline constexpr char kWebUserSaved[] = "用户 %s (%s) 已写入 %s";
inline constexpr char kWebListening[] = "网页在 %s 等待连接";
inline constexpr char kWebCannotListen[] = "不能在 %s 等待连接!";
inline constexpr char kWebNoCert[] = "不能用证书或私钥文件 [%s]!";
inline constexpr char kWebRoleRule[] = "要 viewer, operator 或 admin";
inline constexpr char kWebListenRule[] = "要 地址:端口";
inline constexpr char kWebRecordDamaged[] = "发送记录 [%s] 坏了, 不用它!";
inline constexpr char kWebBadValue[] = "\"%s\" 不对: %s。";
// The colours go character by character, not byte by byte: a text of three characters needs three
// values, each 0-3.
inline constexpr char kWebColoursRule[] = "每个字一个颜色, 0-3";
inline constexpr char kWebTooLarge[] = "请求太大。";
inline constexpr char kWebNoSuchThing[] = "没有这个地址。";
inline constexpr char kWebForeignOrigin[] = "请求来自别的网站, 不接受。";
inline constexpr char kWebNotJson[] = "请求不是 JSON 对象。";
// This and the next two are separate refusals: not logged in, logged in but without the session's
// token, and a role that does not permit the action.
inline constexpr char kWebNoSession[] = "请先登录。";
inline constexpr char kWebNoToken[] = "请求缺少本次登录的令牌, 不接受。";
inline constexpr char kWebNotAllowed[] = "这个用户不能做这件事。";
inline constexpr char kWebLoginWait[] = "登录失败太多, 请 %d 秒后再试。";
// One text for both cases, so the answer does not reveal whether the user name exists.
inline constexpr char kWebWrongPassword[] = "用户名或密码不对。";
inline constexpr char kWebLoginBusy[] = "登录的人太多, 请稍后再试。";
// The ban on a leading dot also keeps a list from taking the name .record.json, the default record
// kept in the same folder according to kWebHelp.
inline constexpr char kWebBadListName[] =
    "节目表名不对: 要 1-64 个字母、数字、空格或 . _ -, 不以 . 开头。";
inline constexpr char kWebNoList[] = "没有这个节目表。";
inline constexpr char kWebListNotSaved[] = "节目表没有保存!";
inline constexpr char kWebProgramsRefused[] = "有 %d 个节目不对。";
inline constexpr char kWebScreenHoldsNone[] = "这个屏上没有已知的节目表。";
inline constexpr char kWebNoScreens[] = "没有选择屏。";
inline constexpr char kWebNoBroker[] = "没有连接 MQTT 服务器, 没有发送。";

// One text of the page: the key by which it is looked up and its wording in both languages. The
// pointers refer to string literals, so nothing has to be freed.
struct PageText {
    const char* key;
    const char* zh;
    const char* en;
};
// Keys must stay unique, since a lookup by key could not tell two entries apart. That is why up
// and down (moving a program in the list) are separate from upMode and downMode (entry modes),
// although their Chinese texts are the same. A new entry needs both languages, or one of them
// would be a null pointer.
inline constexpr PageText kWebPage[] = {
    {"title", "条屏机群", "Bar screen fleet"},
    {"user", "用户名", "User"},
    {"password", "密码", "Password"},
    {"login", "登录", "Log in"},
    {"logout", "退出", "Log out"},
    {"brokerUp", "已连接 MQTT 服务器", "Connected to the MQTT broker"},
    {"brokerDown", "没有连接 MQTT 服务器, 正在重试…",
     "Not connected to the MQTT broker, retrying…"},
    {"serverDown", "和管理台的连接断了, 正在重连…", "Lost the console, reconnecting…"},
    {"screens", "屏", "Screens"},
    {"filter", "查找", "Filter"},
    {"allSites", "全部站点", "All sites"},
    {"site", "站点", "Site"},
    {"name", "屏", "Screen"},
    {"state", "状态", "State"},
    {"list", "节目表", "List"},
    {"lastResult", "上次结果", "Last result"},
    {"lastSeen", "最后消息", "Last seen"},
    {"clockSet", "校时", "Clock set"},
    {"clockRefused", "屏不接受", "refused by the screen"},
    {"selectAll", "全选", "Select all"},
    {"selectNone", "全不选", "Select none"},
    {"selectSite", "选这个站点", "Select this site"},
    {"online", "在线", "online"},
    {"offline", "离线", "offline"},
    {"holds", "已有节目表", "holds the list"},
    {"pending", "等待中", "pending"},
    {"differs", "不是最新的节目表", "holds another list"},
    {"noList", "没有节目表", "no list"},
    {"by", "发送人", "by"},
    {"library", "节目表库", "Library"},
    {"open", "打开", "Open"},
    {"newList", "新建", "New"},
    {"save", "保存", "Save"},
    {"remove", "删除", "Delete"},
    {"download", "下载 .qsd", "Download .qsd"},
    {"upload", "上传 .qsd", "Upload .qsd"},
    {"fromText", "从文本转换", "Convert a text"},
    {"fromScreen", "取选中屏的节目表", "Take the selected screen's list"},
    {"listName", "节目表名", "List name"},
    {"programs", "节目", "Programs"},
    {"add", "添加", "Add"},
    {"up", "上移", "Up"},
    {"down", "下移", "Down"},
    {"text", "文字", "Text"},
    {"colour", "颜色", "Colour"},
    {"paint", "涂选中的字", "Paint the selection"},
    {"mode", "进入方式", "Entry"},
    {"speed", "速度", "Speed"},
    {"delay", "停留 (秒)", "Delay (s)"},
    {"still", "静止", "still"},
    {"date", "显示日期", "Show the date"},
    {"powerOn", "开机显示", "Power-on program"},
    {"width", "屏宽 (字)", "Width (characters)"},
    {"preview", "预览", "Preview"},
    {"entry", "节目的进场, 如屏上所放", "The program's entry, as the screen plays it"},
    {"send", "发送到选中的屏", "Send to the selected screens"},
    {"live", "直播", "Live"},
    {"insert", "插播", "Insert"},
    {"reset", "复位", "Reset"},
    {"message", "消息", "Message"},
    {"messageFor", "显示多久", "For how long"},
    {"forHint", "如 20m、1h30m; 空着: 一直显示", "as 20m, 1h30m; empty: until replaced"},
    {"until", "显示到", "until"},
    {"record", "发送记录", "Record"},
    {"when", "时间", "When"},
    {"what", "内容", "What"},
    {"result", "结果", "Result"},
    {"bytes", "字节", "bytes"},
    {"saved", "已保存", "Saved"},
    {"sent", "已发送", "Sent"},
    {"viewerNote", "只能查看", "View only"},
    {"selected", "已选", "selected"},
    {"yellow", "黄", "yellow"},
    {"green", "绿", "green"},
    {"red", "红", "red"},
    {"mixed", "混合", "mixed"},
    {"left", "左移", "left"},
    {"downMode", "下移", "down"},
    {"upMode", "上移", "up"},
    {"direct", "直接显示", "direct"},
    {"flash", "闪烁", "flash"},
};

} // namespace str
