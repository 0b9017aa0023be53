#pragma once

// The system's own texts: captions, messages, formats and list entries, in UTF-8.
// Formats whose arguments are program text are filled with GBK bytes and shown through
// the GBK codec; all others are filled and shown as UTF-8.
namespace str {

// Captions and titles
inline constexpr char kAppTitle[] = "中文条屏 V1.22";
inline constexpr char kTitleOpened[] = "%s - [%s]";
inline constexpr char kTitleNew[] = "%s  [%s]";
inline constexpr char kTitleProgress[] = "%d%% 已发送";

// Program list
inline constexpr char kListLine[] = "%03d:%s";
inline constexpr char kCountFormat[] = "%d";
inline constexpr char kPowerOnCaption[] = "右键设置";
inline constexpr char kPowerOnSet[] = "将当前节目设置为开机显示信息?";
inline constexpr char kPowerOnCancel[] = "取消设置的开机显示信息?";
inline constexpr char kListFull[] = "节目表已满, 最多 222 项!";
inline constexpr char kNewProgramCaption[] = "新建节目";

// Editor lists
inline constexpr const char* kEntryModes[] = {"左移", "下移", "上移", "直接显示", "闪烁"};
inline constexpr const char* kConvertEntryModes[] = {"左移", "上移", "下移", "直接显示", "闪烁"};
inline constexpr char kSpeedFormat[] = "  %d  ";
inline constexpr char kDelayFormat[] = " %2d ";
inline constexpr char kDelayStill[] = "静止";
inline constexpr char kNumberFormat[] = "%3d";
inline constexpr const char* kPorts[] = {"Com1", "Com2", "Com3", "Com4",
                                         "Com5", "Com6", "Com7", "Com8"};

// File commands
inline constexpr char kNoname[] = "noname.QSD";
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
inline constexpr char kPathTooLong[] = "路径 [%s] 太长, 最多 255 字节!";

// Closing
inline constexpr char kExitCaption[] = "退出";
inline constexpr char kExitQuestion[] = "保存已修改的数据文件吗?";

// Sending
inline constexpr char kSendCaption[] = "发送节目";
inline constexpr char kResetCaption[] = "复位条屏";
inline constexpr char kCannotOpenPort[] = "不能打开串口!";
inline constexpr char kSendFailed[] = "发送节目%03d失败, 继续下面的发送吗?";
inline constexpr char kProgramFailed[] = "发送节目%03d失败";
inline constexpr char kCommError[] = "通讯出错";
inline constexpr char kCommErrorBang[] = "通讯出错!";

// The communication control: the lamp of its face, and why a call failed (its tooltip).
// Device paths are the file system's bytes; host names are as the settings give them.
inline constexpr char kPortOpen[] = "串口已打开";
inline constexpr char kPortClosed[] = "串口未打开";
inline constexpr char kPortName[] = "COM%d";
inline constexpr char kBadPortNumber[] = "串口号无效：%s。";
inline constexpr char kBadBaudRate[] = "不支持的波特率 %d。";
inline constexpr char kNoPermission[] = "没有权限打开串口设备 %s（%s）：当前用户须属于 dialout 组。"
                                        "请执行 sudo usermod -aG dialout $USER，然后重新登录。";
inline constexpr char kNoDeviceAdvice[] = "找不到串口设备 %s（%s）。请检查设备是否接好，"
                                          "或在设置中把 %s 指向实际的设备（如 /dev/ttyUSB0）。";
inline constexpr char kNoDevice[] = "找不到串口设备 %s（%s）。";
inline constexpr char kNotSerialDevice[] = "%s 不是串口设备（%s）。";
inline constexpr char kDeviceBusy[] = "串口设备 %s（%s）正被其他程序占用。";
inline constexpr char kBaudNotSupported[] = "串口设备 %s 不支持波特率 %d。";
inline constexpr char kCannotOpenDevice[] = "不能打开串口设备 %s（%s）：%s";
inline constexpr char kPortNotOpen[] = "串口没有打开。";
inline constexpr char kScreenOutOfRange[] = "屏号 %d 超出范围（0-63）。";
inline constexpr char kDeviceHungUp[] = "串口设备 %s 的连接已断开（设备被拔出？）。";
inline constexpr char kWriteFailed[] = "向串口设备 %s 写数据失败：%s";
inline constexpr char kLineReadFailed[] = "读串口设备 %s 出错：%s";
inline constexpr char kNoAnswer[] =
    "条屏没有应答（屏号 %d，设备 %s，%d 波特）。请检查连线、屏号和波特率。";
inline constexpr char kTooMuchNoise[] = "线路干扰太多：重发 %d 次后条屏仍未正确收到命令。";
inline constexpr char kRefused[] = "条屏拒绝了命令：%s。";
inline constexpr char kRefusedUnknownCommand[] = "条屏不认识这个命令";
inline constexpr char kRefusedBadArguments[] = "参数不对";
inline constexpr char kRefusedUnknownReason[] = "原因不明（代码 %d）";
// A port on the network: a serial device server at tcp://HOST:PORT or rfc2217://HOST:PORT.
inline constexpr char kBadNetworkPort[] =
    "端口地址 %s 无效（%s）：应为 tcp://主机:端口 或 rfc2217://主机:端口。";
inline constexpr char kConnectFailed[] = "连接 %s 失败: %s";
inline constexpr char kHostNotFound[] = "找不到主机 %s";
inline constexpr char kLookupTimedOut[] = "查找主机 %s 超时";
inline constexpr char kConnectionRefused[] = "对方拒绝连接（这个端口上没有设备服务器）";
inline constexpr char kConnectTimedOut[] = "3 秒内没有连上";
inline constexpr char kNoComPortOption[] = "设备服务器不支持 RFC 2217 的串口设置";
inline constexpr char kNoComPortAnswer[] = "设备服务器没有回应 RFC 2217 的串口设置";
inline constexpr char kServerBaudRefused[] = "设备服务器不能把串口设为 %d 波特";
inline constexpr char kServerClosed[] = "设备服务器 %s 断开了连接。";
inline constexpr char kConnectionLost[] = "与设备服务器 %s 的连接已断开：%s";
inline constexpr char kNetworkWriteFailed[] = "向设备服务器 %s 发送数据失败：%s";

// Text conversion
inline constexpr char kConvertCaption[] = "文本转换";
inline constexpr char kConvertQuestion[] = "保存当前已修改的数据文件吗?";
inline constexpr char kAutoConvertCaption[] = "自动转换";
inline constexpr char kTextFilter[] = "文本文件(*.txt)|*.txt|所有文件|*.*||";
inline constexpr char kOpenTextFailed[] = "打开文件 [%s] 失败!";
inline constexpr char kConvertDone[] = "转换完成,打开生成的条屏节目文件\n\n%s ?";
inline constexpr char kReplaceQuestion[] = "文件 [%s] 已存在, 替换它吗?";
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
inline constexpr char kSenderHelp[] = R"(用法: barscreen-cli 命令 [选项] [参数]
不开窗口发送条屏节目、转换文本、查看节目表, 供脚本和定时任务使用。

命令:
  send 文件.qsd          发送整个节目表, 如 "全部发送": 开机节目、每个节目,
                         然后屏的四个参数和复位; 按线路速度发送, 不等定时器
  live 文字              直播一个节目 (如按钮 "直播")
  insert 文字            插播一个节目 (如按钮 "插播")
  reset                  复位条屏 (如 "复位条屏")
  convert 文本.txt       把文本文件转换成节目文件, 每行一个节目 (如 "文本转换")
  show 文件.qsd          列出节目表
  preview 文件.qsd -o 图.png
                         把每个节目画成条屏上的样子, 一行一个节目

文件或文字写成 "-" 时从标准输入读。选项可以写在参数前面, 也可以写在后面。

选项:
  --port 串口            COM1-COM8 (按设置文件、BARSCREEN_COMn 找设备), 或设备路径;
                         默认是设置里的 CommPort
  --from N               send: 从第 N 个节目开始 (如 "从当前位置发送", 不发开机节目)
  --keep-going           send: 节目发送失败时接着发送下面的节目, 报告每个失败
  --screen N             屏号 0-63, 默认 0
  --width 字数           屏宽 5-30 个字, 默认 8
  --colour 颜色          yellow green red mixed (黄色 绿色 红色 混色), 默认 yellow
  --mode 方式            left down up direct flash (左移 下移 上移 直接显示 闪烁), 默认 left
  --speed N              速度 0-9, 默认 0
  --delay 秒             延时 0-24 秒, 或 still (静止), 默认 0
  --date                 播放完后显示日期时间
  -o, --output 文件      convert: 节目文件, 默认是文本文件名换成 .qsd;
                         preview: PNG 图片, "-" 是标准输出
  --force                convert: 替换已有的文件
  --json                 show: 输出 JSON
  --program N            preview: 只画第 N 个节目 (开机节目是 224)
  --dot 像素             preview: 点距 2-8 像素, 默认 4
  --font 文件            preview: Unifont .hex 点阵字库
  -q, --quiet            不显示进度
  -h, --help             显示本帮助
  -v, --version          显示版本

退出状态:
  0  完成
  1  命令行不对
  2  文件或文字不能用: 读不了、不是有效的节目文件、写不了, 或文字不能发送
  3  不能打开串口
  4  条屏出错: 节目发送失败 (消息里有节目号), 或条屏没有接受参数、复位
)";
inline constexpr char kSenderSeeHelp[] = "用 barscreen-cli --help 查看用法。";
inline constexpr char kSenderNoCommand[] = "缺少命令。";
inline constexpr char kSenderUnknownCommand[] = "没有命令 \"%s\"。";
inline constexpr char kSenderOptionNotFor[] = "选项 --%s 不用于命令 %s。";
inline constexpr char kSenderArguments[] = "命令 %s 要 %d 个参数, 给了 %d 个。";
inline constexpr char kSenderBadValue[] = "选项 --%s 的值 \"%s\" 不对: %s。";
inline constexpr char kSenderRange[] = "要 %d 到 %d 之间的整数";
inline constexpr char kSenderDelayValues[] = "要 0 到 24 之间的整数, 或 still (静止)";
inline constexpr char kSenderOneOf[] = "要 %s 之一";
inline constexpr char kSenderBadPort[] = "要 COM1-COM8, 或设备路径";
inline constexpr char kSenderNeedsOutput[] = "命令 %s 要用 -o 给出输出文件。";
inline constexpr char kSenderNoProgram[] = "没有第 %d 个节目 (节目表有 %d 个节目)。";
inline constexpr char kSenderStdinFailed[] = "读标准输入失败。";
inline constexpr char kSenderNotUtf8[] = "文字不是有效的 UTF-8。";
inline constexpr char kSenderNoGbk[] = "文字里的字符 \"%s\" (U+%04X) 没有 GBK 编码, 不能发送。";
inline constexpr char kSenderControlChar[] = "文字里有控制字符 U+%04X, 不能发送。";
inline constexpr char kSenderNoText[] = "没有文字。";
inline constexpr char kSenderTextTooLong[] = "文字有 %d 字节 (GBK), 最多 509 字节。";
inline constexpr char kSenderExists[] = "文件 [%s] 已存在, 没有替换它 (要替换, 加 --force)。";
inline constexpr char kSenderNoFont[] = "不能读点阵字库 %s (Debian 软件包 unifont)。";
inline constexpr char kSenderBadWidth[] = "屏宽 %d 点, 条屏没有这样的宽度 (1-1024)。";
inline constexpr char kSenderNothingToDraw[] = "节目表里没有节目。";
inline constexpr char kSenderPictureTooLarge[] = "图片太大, 画不出来; 请用 --program 或更小的 --dot。";
inline constexpr char kSenderWriteFailed[] = "写文件 [%s] 失败!";
inline constexpr char kSenderSummary[] = "发送了 %d 个节目, %d 个失败。";
// The progress on a terminal: the bar, programs sent of all, bytes on the line, time left.
inline constexpr char kSenderProgress[] = "%s %d/%d 个节目  %.1f KB  剩余 %d:%02d";
// show: the list as a person reads it.
inline constexpr char kShowHeader[] = "屏号 %d, 屏宽 %d 点 (%d 字), %d 个节目";
inline constexpr char kShowPowerOn[] = "开机节目";
inline constexpr char kShowSpeed[] = "速度 %d";
inline constexpr char kShowNoSpeed[] = "速度 -";
inline constexpr char kShowDelay[] = "延时 %d 秒";
inline constexpr char kShowDelayTenths[] = "延时 %d.%d 秒";
inline constexpr char kShowDelayStill[] = "延时 静止";
inline constexpr char kShowDateTime[] = "日期时间";
inline constexpr char kShowColourNumber[] = "颜色%d";

} // namespace str
