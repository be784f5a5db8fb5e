#include "测试辅助.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

#include "运行时支持库/原生/杂项.hpp"
#include "禾语终端/入口.hpp"

extern char **environ;

namespace {
// 测试帧是栈底的宿主帧：槽 5 存被替换的处理器，7 起放函数与实参。
constexpr int 保留格数 = 64;
值 保留格们[保留格数];
std::optional<std::string> 截住的异常;

值 *测试帧() { return 禾语栈开始; }

跳转 测试异常处理器(值 *帧) {
  值 v = 帧[6];
  截住的异常 = 是串(v) ? std::string(串字节(v), 串长度(v)) : std::string("（非字符串异常）");
  return {nullptr, 帧};
}

void 重置测试帧() { 准备宿主帧(测试帧()); }

class 运行时环境 : public ::testing::Environment {
 public:
  void SetUp() override {
    for (auto &格 : 保留格们) 禾语_登记垃圾回收根(静态对象指针值(&格));
  }
};

class 用例监听 : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override {
    for (auto &格 : 保留格们) 格 = 元;
    重置测试帧();
  }
};
}  // namespace

值 &保留格(int i) { return 保留格们[i]; }

static 应用结果 逐个应用(const 值 &函数, std::initializer_list<值> 实参, bool 截住异常) {
  值 *T = 测试帧();
  重置测试帧();
  int k = 宿主备实参(T, 函数, 实参);
  T[5] = 禾语_获取当前异常处理器();
  if (截住异常) 禾语_设置当前异常处理器(闭包<测试异常处理器>());
  截住的异常.reset();
  for (int i = 0; i < k && !截住的异常; ++i) T[7] = 宿主应用一次(T, T[7], T[8 + i]);
  禾语_设置当前异常处理器(T[5]);
  return {T[7], 截住的异常};
}

应用结果 试应用(const 值 &函数, std::initializer_list<值> 实参) { return 逐个应用(函数, 实参, true); }

值 不截异常应用(const 值 &函数, std::initializer_list<值> 实参) { return 逐个应用(函数, 实参, false).返回值; }

值 应用(const 值 &函数, std::initializer_list<值> 实参) {
  应用结果 r = 试应用(函数, 实参);
  if (r.异常) ADD_FAILURE() << "意外的禾语异常：" << *r.异常;
  return r.返回值;
}

std::string 应用得异常(const 值 &函数, std::initializer_list<值> 实参) {
  应用结果 r = 试应用(函数, 实参);
  if (!r.异常) {
    ADD_FAILURE() << "期望禾语异常，却正常返回";
    return "";
  }
  return *r.异常;
}

值 串(const std::string &文本) {
  // 阈值以下放得下就不回收，测试里嵌套的表达式不会因此失效；大串才走会回收的路。
  uint64_t L = 文本.size() + 1;
  if (static_cast<uint64_t>(禾语_当前堆垃圾回收阈值 - 禾语_当前分配指针) < 堆串槽位数(L))
    return 新建堆串(文本.data(), 文本.size());
  值 *p = 分配(堆串槽位数(L));
  p[0] = {0, (L << 16) | 种类_串头};
  std::memcpy(reinterpret_cast<char *>(p + 1), 文本.data(), 文本.size());
  return {reinterpret_cast<uint64_t>(p), (L << 16) | 种类_堆串};
}

std::string 文本(值 v) {
  EXPECT_TRUE(是串(v)) << "不是字符串，种类 " << 种类(v);
  if (!是串(v)) return "";
  return std::string(串字节(v), 串长度(v));
}

值 列(const std::vector<值> &元素) {
  // 小块分配不回收，元素一直有效。
  值 尾 = 无字段构造值(1);
  for (size_t i = 元素.size(); i-- > 0;) 尾 = 构造(2, 元素[i], 尾);
  return 尾;
}

std::vector<值> 列元素(值 v) {
  std::vector<值> 结果们;
  while (种类(v) == 种类_构造器 && 构造编号(v) == 2) {
    结果们.push_back(字段(v, 0));
    v = 字段(v, 1);
  }
  EXPECT_TRUE(种类(v) == 种类_构造器 && 构造编号(v) == 1) << "不是以罄结尾的列";
  return 结果们;
}

进程结果 运行程序(const std::vector<std::string> &命令, const std::map<std::string, std::string> &环境,
                  const std::string &输入) {
  int 入[2], 出[2], 错[2];
  for (int *管道 : {入, 出, 错}) {
    if (pipe(管道)) std::abort();
    fcntl(管道[0], F_SETFD, FD_CLOEXEC);
    fcntl(管道[1], F_SETFD, FD_CLOEXEC);
  }
  std::vector<std::string> 环境串;
  for (char **e = environ; *e; ++e) {
    std::string 项 = *e;
    std::string 名 = 项.substr(0, 项.find('='));
    // 运行时的设置只由用例给出，不从测试进程继承。
    if (!环境.count(名) && !名.starts_with("HY_GC_")) 环境串.push_back(项);
  }
  for (auto &[名, 值文本] : 环境) 环境串.push_back(名 + "=" + 值文本);
  std::vector<char *> argv, envp;
  for (auto &a : 命令) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  for (auto &e : 环境串) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  pid_t 子 = fork();
  if (子 == 0) {
    signal(SIGPIPE, SIG_DFL);
    dup2(入[0], 0);
    dup2(出[1], 1);
    dup2(错[1], 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(126);
  }
  close(入[0]);
  close(出[1]);
  close(错[1]);
  size_t 已写 = 0;
  if (输入.empty()) close(入[1]);
  进程结果 r{};
  struct pollfd 等[3] = {{出[0], POLLIN, 0}, {错[0], POLLIN, 0}, {输入.empty() ? -1 : 入[1], POLLOUT, 0}};
  int 开着 = 2;
  while (开着 > 0 || 等[2].fd >= 0) {
    if (poll(等, 3, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (等[i].fd < 0 || !(等[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char 缓冲[65536];
      ssize_t n = read(等[i].fd, 缓冲, sizeof 缓冲);
      if (n <= 0) {
        close(等[i].fd);
        等[i].fd = -1;
        --开着;
      } else {
        (i == 0 ? r.标准输出 : r.标准错误).append(缓冲, static_cast<size_t>(n));
      }
    }
    if (等[2].fd >= 0 && (等[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(等[2].fd, 输入.data() + 已写, 输入.size() - 已写);
      if (n > 0) 已写 += static_cast<size_t>(n);
      if (n <= 0 || 已写 == 输入.size()) {
        close(等[2].fd);
        等[2].fd = -1;
      }
    }
  }
  int 状态;
  waitpid(子, &状态, 0);
  r.被信号终止 = WIFSIGNALED(状态);
  r.状态 = r.被信号终止 ? 128 + WTERMSIG(状态) : WEXITSTATUS(状态);
  return r;
}

进程结果 运行hysh(const std::vector<std::string> &命令, const std::map<std::string, std::string> &环境,
                  const std::string &输入) {
  std::vector<std::string> 全部{HYSH_PATH};
  全部.insert(全部.end(), 命令.begin(), 命令.end());
  return 运行程序(全部, 环境, 输入);
}

// main 开头记下的本程序绝对路径（不依赖 /proc，macOS 上也能用）。
static std::string 本程序路径;

std::string 测试程序路径() { return 本程序路径; }

int main(int argc, char **argv) {
  char 路径[PATH_MAX];
  if (realpath(argv[0], 路径)) 本程序路径 = 路径;
  ::testing::InitGoogleTest(&argc, argv);
  signal(SIGPIPE, SIG_IGN);
  启动运行时(argc, argv);
  禾语终端::入口::运行顶层表达式 = false;  // 只要各模块的定义，不运行外壳本身
  运行程序入口();
  ::testing::AddGlobalTestEnvironment(new 运行时环境);
  ::testing::UnitTest::GetInstance()->listeners().Append(new 用例监听);
  return RUN_ALL_TESTS();
}
