// 交互外壳，从外面经伪终端量（像用户那样一键一键地打）：会话的第一键与目录变动后的第一键（冷列目录）、
// 打字与退格、命令位置的键、按拼音打的命令、粘贴到最后一次重绘、与 zsh 和 fish 的补全对照。
// 每项的基线在同一轮里交替着量（readdir 加逐项 stat 的下限，或 dash、bash），报中位数之比。
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "基准/伪终端.hpp"
#include "基准辅助.hpp"

namespace {
// Times single keys, pastes and Enter in interactive shells driven through pseudo-terminals, from
// sending the bytes until the expected redraw arrives. A benchmark prepares its directories and
// sessions, then measures hysh and its baseline in turn within each round, so a slow spell of the
// machine touches both. The hysh time goes to the library through SetIterationTime, which is why
// registration asks for manual timing, while the baseline is kept aside and compared by medians.
// Where a session outlives a round, the round must put the edited line back untimed, because the
// next expected redraw is computed from it.
std::map<std::string, std::string> 环境(const std::string &PATH, const std::string &HOME = "/tmp") {
  return {{"PATH", PATH}, {"HOME", HOME}, {"LANG", "C.UTF-8"}, {"TERM", "xterm"}, {"PS1", "$ "}};
}
// The wait compares bytes, so this must match the shell's prompt exactly. Status 0 adds nothing;
// status 130 in /tmp gives ESC[31m130, a space, then the cyan directory.
std::string hysh提示(const std::string &目录, int 状态 = 0) {
  std::string 状态文字 = 状态 ? "\x1b[31m" + std::to_string(状态) + " " : "";
  return 状态文字 + "\x1b[36m" + 目录 + "\x1b[0m ❯ ";
}
// 重绘以提示加整行结尾（候选窗口画在下面，光标再回到行上）。
std::string 行尾(const std::string &行) { return "❯ " + 行; }
const std::string 系统PATH = "/usr/bin:/bin";

// 新开一个 hysh，等到第一个提示。
struct hysh会话 {
  // The initialisers for 外壳 and 提示 use the parameter 目录, which hides the member of the same name;
  // 外壳 is built first, when that member does not exist yet. Waiting for the prompt here keeps
  // start-up out of later timings.
  hysh会话(const std::string &目录, const std::string &PATH = 系统PATH)
      : 外壳({HYSH_PATH}, 环境(PATH), 目录), 目录(目录), 提示(hysh提示(目录)) {
    外壳.等到结尾(提示);
  }
  // 一键一键打 文字（每键等到重绘完），给出各键的秒数。
  std::vector<double> 逐键打(const std::string &已有, const std::vector<std::string> &键们) {
    std::vector<double> 秒;
    std::string 行 = 已有;
    // 行 grows before the wait starts, so the expected redraw includes the key just sent: with 已有
    // "cat 文" and the key d it waits for "❯ cat 文d".
    for (auto &键 : 键们) 秒.push_back(外壳.计时(键, 行尾(行 += 键)));
    return 秒;
  }
  // 放弃当前行，等到新提示（状态 130）。
  void 放弃行() { 外壳.计时("\x03", hysh提示(目录, 130)); }
  伪终端外壳 外壳;
  std::string 目录, 提示;
};
// Cuts UTF-8 text into whole characters: bytes of the form 10xxxxxx stay with the byte before
// them. "cat 文" gives five keys, the last one three bytes long, so a character never arrives in
// halves.
std::vector<std::string> 拆成键(const std::string &文字) {
  std::vector<std::string> 键们;
  for (size_t i = 0; i < 文字.size();) {
    size_t n = 1;
    while (i + n < 文字.size() && (static_cast<unsigned char>(文字[i + n]) & 0xC0) == 0x80) ++n;
    键们.push_back(文字.substr(i, n));
    i += n;
  }
  return 键们;
}

// 「cat 文」之后轮流打的字：比记下的排列多，每个加长的查询都得从「文」的结果重新筛，不是照用上一轮的。
const std::string 轮换字 = "dja1234567890ngie";

// 会话的第一键：新开的 hysh 上打「c」（命令位置的第一个候选，要把当前目录与 PATH 各目录列一遍）。
// 每轮一个新会话；基线是同样那些目录 readdir 加逐项 stat，与之交替。
void 会话首键(benchmark::State &状态) {
  int 总数 = static_cast<int>(状态.range(0));
  std::string 目录 = 条目目录(总数, 中文数(总数), false);
  auto 目录们 = 拆PATH(系统PATH);
  目录们.push_back(目录);
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    hysh会话 会话(目录);
    double t = 会话.逐键打("", {"c"})[0];
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(计时([&] { 列目录逐项取状态(目录们); }));
  }
  报告(状态, 被测, 基线);
}

// 目录变动后的第一键：「cat 文」之后，外面在目录里建一个文件（下一轮删掉它），再打一个字。
void 变动后首键(benchmark::State &状态) {
  int 总数 = static_cast<int>(状态.range(0));
  std::string 目录 = 条目目录(总数, 中文数(总数), false);
  std::string 新文件 = 目录 + "/文新建的";
  hysh会话 会话(目录);
  会话.逐键打("", 拆成键("cat 文"));
  std::vector<double> 被测, 基线;
  size_t 轮 = 0;
  for (auto _ : 状态) {
    // 轮 is raised only when the key is picked below, so round 0 creates the file, round 1 deletes
    // it, and so on: the directory has changed before every timed key.
    if (轮 % 2 == 0) {
      写脚本(新文件);
    } else {
      unlink(新文件.c_str());
    }
    std::string 字(1, 轮换字[轮++ % 轮换字.size()]);
    double t = 会话.逐键打("cat 文", {字})[0];
    状态.SetIterationTime(t);
    被测.push_back(t);
    会话.外壳.计时("\x7f", 行尾("cat 文"));
    基线.push_back(计时([&] { 列目录逐项取状态({目录}); }));
  }
  // 条目目录 hands the same directory to later callers with equal parameters, so the extra file must
  // not stay. After an even number of rounds it is already gone and the failed unlink changes
  // nothing.
  unlink(新文件.c_str());
  报告(状态, 被测, 基线);
}

// 打字与退格分开量：「cat 文」之后交替打一个字与退格（第一键不算），只给 量退格 指定的那一种计时。
void 按键(benchmark::State &状态, bool 量退格) {
  int 总数 = static_cast<int>(状态.range(0));
  std::string 目录 = 条目目录(总数, 中文数(总数), false);
  hysh会话 会话(目录);
  会话.逐键打("", 拆成键("cat 文"));
  std::vector<double> 被测, 基线;
  size_t 轮 = 0;
  for (auto _ : 状态) {
    std::string 字(1, 轮换字[轮++ % 轮换字.size()]);
    double 打 = 会话.逐键打("cat 文", {字})[0];
    // Both keys are sent whichever one is measured, so the line returns to "cat 文" and the two
    // benchmarks go through the same states.
    double 退 = 会话.外壳.计时("\x7f", 行尾("cat 文"));
    double t = 量退格 ? 退 : 打;
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(计时([&] { 列目录逐项取状态({目录}); }));
  }
  报告(状态, 被测, 基线);
}
void 打字(benchmark::State &状态) { 按键(状态, false); }
void 退格(benchmark::State &状态) { 按键(状态, true); }

// 命令位置的键：PATH 上 N 个中文名的程序（另有「测试脚本」），在空目录里一键一键打「csjb」，再 Ctrl-C。
// 行首键（每行第一个，要取程序目录）与其后的键分开报；会话的第一键（冷的程序目录）只有一个样本。
// 基线：PATH 各目录 readdir 加逐项 stat。
void 命令位置按键(benchmark::State &状态) {
  int 程序数 = static_cast<int>(状态.range(0));
  std::string 程序目录 = 条目目录(程序数, 程序数, true);
  写脚本(程序目录 + "/测试脚本");
  std::string PATH = 程序目录 + ":" + 系统PATH;
  hysh会话 会话(新临时目录("空目录"), PATH);
  std::vector<double> 行首, 其后, 基线;
  double 会话首 = -1;
  for (auto _ : 状态) {
    auto 秒 = 会话.逐键打("", {"c", "s", "j", "b"});
    // -1 marks that no round has run yet. The first key of round one pays for the cold listing and
    // is set aside; 40 rounds leave 39 samples in 行首 and 120 in 其后.
    if (会话首 < 0) {
      会话首 = 秒[0];
    } else {
      行首.push_back(秒[0]);
    }
    其后.insert(其后.end(), 秒.begin() + 1, 秒.end());
    状态.SetIterationTime((秒[1] + 秒[2] + 秒[3]) / 3);
    会话.放弃行();
    基线.push_back(计时([&] { 列目录逐项取状态(拆PATH(PATH)); }));
  }
  报告(状态, 其后, 基线);
  状态.counters["行首键ms"] = 中位数(行首) * 1e3;
  状态.counters["会话首键ms"] = 会话首 * 1e3;
}

// 同一目录里与 zsh、fish 对照：hysh 在「cat 文」后打一个字到候选窗口画完，zsh 与 fish 在「cat 文档」上按 Tab
// 到补全列表出来（它们不认拼音，这是它们筛出同一批的时候）。交替着量，各自退回原样后再量下一轮。
// 没装的那个跳过（计数器里没有它）。
void 按键对照zsh与fish(benchmark::State &状态) {
  const char *zsh = "/usr/bin/zsh", *fish = "/usr/bin/fish";
  bool 有zsh = access(zsh, X_OK) == 0, 有fish = access(fish, X_OK) == 0;
  if (!有zsh && !有fish) {
    状态.SkipWithError("zsh 与 fish 都没装");
    return;
  }
  int 总数 = static_cast<int>(状态.range(0));
  std::string 目录 = 条目目录(总数, 中文数(总数), false);
  // LISTMAX=1：zsh 总是先问要不要列出，问话一出来筛选就做完了；fish 画完列表把光标挪回「> cat 文档」之后。
  auto 环 = 环境(系统PATH, 新临时目录("家"));
  环["LISTMAX"] = "1";
  hysh会话 会话(目录);
  会话.外壳.计时("cat 文", 行尾("cat 文"));
  std::unique_ptr<伪终端外壳> 甲, 乙;
  if (有zsh) {
    甲 = std::make_unique<伪终端外壳>(std::vector<std::string>{zsh, "-f", "-i"}, 环, 目录);
    甲->等到含有("$ ");
    甲->送("cat 文档");
    甲->等到安静(300);
  }
  if (有fish) {
    乙 = std::make_unique<伪终端外壳>(
        std::vector<std::string>{fish, "--no-config", "-i", "-C", "function fish_prompt; echo -n '> '; end"}, 环, 目录);
    乙->等到含有("> ");
    乙->等到安静(300);
    乙->送("cat 文档");
    乙->等到安静(300);
  }
  std::vector<double> 被测, 对zsh, 对fish;
  size_t 轮 = 0;
  for (auto _ : 状态) {
    std::string 字(1, 轮换字[轮++ % 轮换字.size()]);
    double t = 会话.逐键打("cat 文", {字})[0];
    状态.SetIterationTime(t);
    被测.push_back(t);
    会话.外壳.计时("\x7f", 行尾("cat 文"));
    if (甲) {
      auto 起 = 现在();
      甲->送("\t");
      甲->等到含有("possibilities");
      对zsh.push_back(秒数(起, 现在()));
      // 不列；删掉整行重打，下一次 Tab 还是头一次补全（不然接着的 Tab 进菜单轮选或只响铃）。
      甲->送("n\x15" "cat 文档");
      甲->等到安静(50);
    }
    if (乙) {
      auto 起 = 现在();
      乙->送("\t");
      // fish ends its redraw by moving the cursor back to the end of the input, column 10: two for
      // the prompt "> ", four for "cat " and two for each of the two wide characters.
      乙->等到结尾("\r\x1b[10C");
      对fish.push_back(秒数(起, 现在()));
      乙->送("\x1b");
      乙->等到安静(50);
    }
  }
  状态.counters["被测ms"] = 中位数(被测) * 1e3;
  if (甲) 状态.counters["zsh毫秒"] = 中位数(对zsh) * 1e3, 状态.counters["比zsh"] = 中位数(被测) / 中位数(对zsh);
  if (乙) 状态.counters["fish毫秒"] = 中位数(对fish) * 1e3, 状态.counters["比fish"] = 中位数(被测) / 中位数(对fish);
}

// dash 在伪终端上按路径运行 脚本，等到下一个提示。
struct dash会话 {
  explicit dash会话(const std::string &PATH) : 外壳({"/bin/dash", "-i"}, 环境(PATH), "/tmp") { 外壳.等到结尾("$ "); }
  // The leading line break in the expected text ties the match to a prompt printed after this
  // Enter, since the old prompt also ends in "$ ".
  double 运行(const std::string &行) { return 外壳.计时(行 + "\r", "\r\n$ "); }
  伪终端外壳 外壳;
};

// 空行回车到下一个提示画完：PATH 上有 0、2,000、20,000 个中文名的程序；dash 在另一个伪终端上同样回车。
void 空行回车(benchmark::State &状态) {
  int 程序数 = static_cast<int>(状态.range(0));
  std::string PATH = 程序数 ? 条目目录(程序数, 程序数, true) + ":" + 系统PATH : 系统PATH;
  hysh会话 会话("/tmp", PATH);
  dash会话 对照(PATH);
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    double t = 会话.外壳.计时("\r", "\r\n\r\x1b[2K" + 会话.提示);
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(对照.运行(""));
  }
  报告(状态, 被测, 基线);
}

// 按拼音首字母一键一键打 PATH 上（N 个中文名的程序之中）的「测试脚本」，每键等到候选画完，回车到下一个提示；
// dash 按路径运行同一个脚本（一次写进去）。另报这个伪终端能给的下限：原始模式的 cat 回显一个字节四次，
// 加上 dash 那一行（什么也不算的外壳逐键打四个键再运行同一个脚本，至少要这么久）。
void 拼音命令逐键(benchmark::State &状态) {
  int 程序数 = static_cast<int>(状态.range(0));
  std::string 程序目录 = 条目目录(程序数, 程序数, true), 脚本 = 程序目录 + "/测试脚本";
  写脚本(脚本);
  std::string PATH = 程序目录 + ":" + 系统PATH;
  hysh会话 会话("/tmp", PATH);
  dash会话 对照(PATH);
  伪终端外壳 回显({"/bin/sh", "-c", "stty raw -echo && echo 好 && exec cat"}, 环境(PATH), "/tmp");
  // 好 is printed after stty has finished, so seeing it means raw mode is on. Raw mode also turns
  // off output translation, which is why the wait expects a bare \n and not \r\n.
  回显.等到结尾("好\n");
  std::vector<double> 被测, 基线, 首键, 后键, 回车, 下限;
  for (auto _ : 状态) {
    double t = 计时([&] {
      auto 各键 = 会话.逐键打("", {"c", "s", "j", "b"});
      首键.push_back(各键[0]);
      后键.push_back(各键[1] + 各键[2] + 各键[3]);
      回车.push_back(会话.外壳.计时("\r", " \r\r\x1b[2K" + 会话.提示));  // 运行过程序：提示前有 ⏎ 标记行
    });
    状态.SetIterationTime(t);
    被测.push_back(t);
    基线.push_back(对照.运行(脚本));
    下限.push_back(基线.back() + 计时([&] {
                     for (const char *键 : {"c", "s", "j", "b"}) 回显.计时(键, 键);
                   }));
  }
  报告(状态, 被测, 基线);
  状态.counters["下限比值"] = 中位数(下限) / 中位数(基线);
  状态.counters["首键ms"] = 中位数(首键) * 1e3;
  状态.counters["后三键ms"] = 中位数(后键) * 1e3;
  状态.counters["回车ms"] = 中位数(回车) * 1e3;
}

// 「echo 」之后粘贴 N 个字（括号粘贴或逐字节送进去），量到最后一次重绘画完（末字节之后安静 300 毫秒；
// 文字以「终」结尾，中途的重绘里没有它；bash 给粘贴的每个字各加反显，所以只认一个字）；之后 Ctrl-C 放弃这一行，不计时。
// 基线：bash（readline）同样粘贴，交替着量。
void 粘贴(benchmark::State &状态) {
  bool 括号 = 状态.range(1) != 0;
  std::string 文字;
  // Starts at 1 because 终 is the last of the N characters: 2000 gives 1999 times 文 plus 终, 6000
  // bytes in UTF-8.
  for (int64_t i = 1; i < 状态.range(0); ++i) 文字 += "文";
  文字 += "终";
  std::string 送的 = 括号 ? "\x1b[200~" + 文字 + "\x1b[201~" : 文字;
  hysh会话 会话("/tmp");
  会话.逐键打("", 拆成键("echo "));
  伪终端外壳 对照({"/bin/bash", "--norc", "--noprofile", "-i"}, 环境(系统PATH, 新临时目录("家")), "/tmp");
  对照.等到结尾("$ ");
  auto 粘一次 = [&](伪终端外壳 &外壳) {
    auto 起 = 现在();
    外壳.送(送的);
    return 秒数(起, 外壳.等到含有且安静("终", 300));
  };
  std::vector<double> 被测, 基线;
  for (auto _ : 状态) {
    double t = 粘一次(会话.外壳);
    状态.SetIterationTime(t);
    被测.push_back(t);
    会话.放弃行();
    会话.逐键打("", 拆成键("echo "));
    基线.push_back(粘一次(对照));
    对照.送("\x03");
    对照.等到结尾("$ ");
  }
  报告(状态, 被测, 基线);
}

void 登记() {
  auto 三档 = [](benchmark::internal::Benchmark *b) {
    b->Arg(4200)->Arg(20000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);
  };
  auto 注册 = [](const char *名, void (*做)(benchmark::State &)) {
    // 做 is captured by value because the benchmark runs long after 注册 has returned.
    return benchmark::RegisterBenchmark(名, [做](benchmark::State &状态) { 稳跑(状态, 做); });
  };
  注册("会话首键", 会话首键)->Apply(三档)->Iterations(12);
  注册("变动后首键", 变动后首键)->Apply(三档)->Iterations(20);
  注册("打字", 打字)->Apply(三档);
  注册("退格", 退格)->Apply(三档);
  注册("命令位置按键", 命令位置按键)
      ->Arg(2000)->Arg(20000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
  注册("按键对照zsh与fish", 按键对照zsh与fish)->Apply(三档)->Iterations(30);
  注册("空行回车", 空行回车)->Arg(0)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
  注册("拼音命令逐键", 拼音命令逐键)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
  注册("粘贴", 粘贴)
      ->ArgNames({"字", "括号"})
      ->Args({2000, 0})->Args({2000, 1})->Args({10000, 0})->Args({10000, 1})
      ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}
// Initialising this constant runs 登记 during static initialisation, so the benchmarks are known
// without a call from elsewhere.
const bool 已登记 = (登记(), true);
}  // namespace
