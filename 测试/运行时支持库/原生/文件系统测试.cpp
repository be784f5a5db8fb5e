// 文件与文件夹：读写、建上级文件夹、列目录、路径测试、修改时间、当前目录，以及各处中止。
#include "运行时支持库/原生/文件系统.hpp"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <map>

#include "测试/系统测试辅助.hpp"

using ::testing::ExitedWithCode;

namespace {
值 路径值(const std::string &路径) { return 留存串(路径); }

std::string 读文本(const std::string &路径) { return 文本(禾语_同步读取文件(路径值(路径))); }
std::string 读字节(const std::string &路径) { return 文本(禾语_同步读取文件字节串(路径值(路径))); }
void 写文本(const std::string &路径, const std::string &内容) {
  禾语_同步写入文件(路径值(路径), 路径值(内容));
}
void 写字节(const std::string &路径, const std::string &内容) {
  禾语_同步写入文件字节串(路径值(路径), 路径值(内容));
}

std::vector<std::string> 排序(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> 列出(const std::string &路径) { return 数组文本(禾语_同步列出文件夹(路径值(路径))); }

bool 爻(值 v) { return 取爻(v); }

// The working directory is reported with links resolved, while the temporary path may pass through
// one, so expected values go through realpath. The result is empty if the path does not exist.
std::string 真实路径(const std::string &路径) {
  char *p = realpath(路径.c_str(), nullptr);
  std::string r = p ? p : "";
  std::free(p);
  return r;
}

// 以普通用户身份（root 不受权限限制）在子进程里做 动作。
void 降为普通用户() {
  // Exit code 3 differs from the 0 and 1 that the callers expect, so a failed switch cannot pass
  // for a result.
  if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(3);
}
}  // namespace

class 文件系统 : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test starts with an empty folder of its
  // own.
  临时目录 目录{"文件"};
};

TEST_F(文件系统, 写入时建好缺少的上级文件夹) {
  std::string 文件 = 目录.下("甲/乙//丙/文件.txt");
  写文本(文件, "你好\n");
  EXPECT_EQ(读出(文件), "你好\n");
  EXPECT_TRUE(爻(禾语_路径是文件夹(路径值(目录.下("甲/乙/丙")))));
  写字节(目录.下("丁/戊/字节"), std::string("a\0b", 3));
  EXPECT_EQ(读出(目录.下("丁/戊/字节")), std::string("a\0b", 3));
  // 覆盖写会截短。
  写文本(文件, "短");
  EXPECT_EQ(读文本(文件), "短");
}

TEST_F(文件系统, 文本写到NUL为止而字节串全写) {
  // The length is given because a plain literal would end at the NUL: 3 bytes, the NUL, and 3 more
  // bytes make 7.
  const std::string 内容("前\0后", 7);
  写文本(目录.下("文本"), 内容);
  写字节(目录.下("字节"), 内容);
  EXPECT_EQ(读出(目录.下("文本")), "前");
  EXPECT_EQ(读出(目录.下("字节")), 内容);
  // 读的时候两种都原样带上 NUL。
  EXPECT_EQ(读文本(目录.下("字节")), 内容);
  EXPECT_EQ(读字节(目录.下("字节")), 内容);
}

TEST_F(文件系统, 空文件与大文件) {
  写入(目录.下("空"), "");
  EXPECT_EQ(读文本(目录.下("空")), "");
  EXPECT_EQ(读字节(目录.下("空")), "");
  std::string 大(压力回收 ? 100000 : 3000000, 'x');
  // Since 7 and 256 share no factor, the positions run through all 256 byte values, including NUL
  // and bytes that are not valid UTF-8.
  for (size_t i = 0; i < 大.size(); i += 7) 大[i] = static_cast<char>(i % 256);
  写字节(目录.下("大"), 大);
  EXPECT_TRUE(读文本(目录.下("大")) == 大);
  EXPECT_TRUE(读字节(目录.下("大")) == 大);
}

TEST_F(文件系统, 读文本读到管道的尽头) {
  std::string 管道 = 目录.下("管道");
  ASSERT_EQ(mkfifo(管道.c_str(), 0600), 0);
  std::string 内容;
  // The lines add up to 168890 bytes, more than a Linux pipe holds by default, and a pipe reports
  // no size in advance. The reader has to go on until the end of input rather than rely on a
  // length.
  for (int i = 0; i < 20000; ++i) 内容 += "行" + std::to_string(i) + "\n";
  pid_t 子 = fork();
  // The child leaves through _exit, so it neither runs the fixture's destructor, which would
  // delete the folder, nor continues with other tests.
  if (子 == 0) {
    int fd = open(管道.c_str(), O_WRONLY);
    for (size_t 已写 = 0; 已写 < 内容.size();) {
      ssize_t n = write(fd, 内容.data() + 已写, std::min<size_t>(1000, 内容.size() - 已写));
      if (n <= 0) _exit(1);
      已写 += static_cast<size_t>(n);
    }
    _exit(0);
  }
  EXPECT_TRUE(读文本(管道) == 内容);
  int 状态;
  waitpid(子, &状态, 0);
}

TEST_F(文件系统, 删除文件与空文件夹) {
  写入(目录.下("文件"), "x");
  mkdir(目录.下("空文件夹").c_str(), 0755);
  禾语_同步删除文件(路径值(目录.下("文件")));
  禾语_同步删除文件(路径值(目录.下("空文件夹")));
  EXPECT_FALSE(爻(禾语_路径存在(路径值(目录.下("文件")))));
  EXPECT_FALSE(爻(禾语_路径存在(路径值(目录.下("空文件夹")))));
}

TEST_F(文件系统, 列出文件夹含点与点点) {
  mkdir(目录.下("空").c_str(), 0755);
  EXPECT_EQ(排序(列出(目录.下("空"))), (std::vector<std::string>{".", ".."}));
  const int n = 压力回收 ? 40 : 500;
  std::vector<std::string> 期望{".", "..", "空"};
  for (int i = 0; i < n; ++i) {
    // The names differ in length, from no added x up to 39 of them, so directory entries vary in
    // size. Their order is not fixed, which is why both sides are sorted before comparing.
    std::string 名 = "文件" + std::to_string(i) + std::string(static_cast<size_t>(i % 40), 'x');
    写入(目录.下(名), "");
    期望.push_back(名);
  }
  EXPECT_EQ(排序(列出(目录.路径)), 排序(期望));
}

TEST_F(文件系统, 路径测试) {
  写入(目录.下("文件"), "x");
  mkdir(目录.下("文件夹").c_str(), 0755);
  symlink(目录.下("文件夹").c_str(), 目录.下("到文件夹").c_str());
  symlink(目录.下("没有").c_str(), 目录.下("悬空").c_str());
  struct 情形 {
    std::string 名;
    bool 存在, 是文件夹, 是普通文件;
  };
  // Links are followed, so a dangling one counts as missing. A path below a regular file also
  // gives false instead of ending the process.
  const 情形 情形们[] = {
      {"文件", true, false, true},      {"文件夹", true, true, false}, {"到文件夹", true, true, false},
      {"悬空", false, false, false},    {"没有", false, false, false},  {"文件/下面", false, false, false},
  };
  for (auto &c : 情形们) {
    值 p = 路径值(目录.下(c.名));
    EXPECT_EQ(爻(禾语_路径存在(p)), c.存在) << c.名;
    EXPECT_EQ(爻(禾语_路径是现存文件夹(p)), c.是文件夹) << c.名;
    EXPECT_EQ(爻(禾语_路径是现存普通文件(p)), c.是普通文件) << c.名;
    // The two functions without 现存 in their names end the process on a missing path, as the test
    // 各处的中止 shows, so they are called only when the path exists.
    if (c.存在) {
      EXPECT_EQ(爻(禾语_路径是文件夹(p)), c.是文件夹) << c.名;
      EXPECT_EQ(爻(禾语_路径是普通文件(p)), c.是普通文件) << c.名;
    }
  }
  EXPECT_TRUE(爻(禾语_路径是文件夹(路径值("/"))));
}

TEST_F(文件系统, 修改时间) {
  写入(目录.下("文件"), "x");
  // The second entry is the modification time. Its half second is dropped, so the result stays
  // 1234567890.
  struct timespec 时间[2] = {{1234567890, 0}, {1234567890, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, 目录.下("文件").c_str(), 时间, 0), 0);
  EXPECT_EQ(取整数(禾语_获取文件修改时间(路径值(目录.下("文件")))), 1234567890);
}

TEST_F(文件系统, 切换与获取当前目录) {
  // The target "." changes nothing now but brings the process back at the end of the body, before
  // the fixture deletes the folder.
  切换目录 回来(".");
  std::string 原处 = 文本(禾语_获取当前工作目录());
  mkdir(目录.下("子目录").c_str(), 0755);
  值 r = 禾语_切换当前工作目录(路径值(目录.下("子目录")));
  EXPECT_EQ(取整数(元组元素(r, 0)), 0);
  EXPECT_EQ(文本(元组元素(r, 1)), "");
  EXPECT_EQ(文本(禾语_获取当前工作目录()), 真实路径(目录.下("子目录")));
  EXPECT_EQ(爻与串(禾语_尝试获取当前工作目录()), std::make_pair(true, 真实路径(目录.下("子目录"))));
  // A failed change returns the error number and its text, and the working directory stays where
  // it was.
  r = 禾语_切换当前工作目录(路径值(目录.下("没有")));
  EXPECT_EQ(取整数(元组元素(r, 0)), ENOENT);
  EXPECT_EQ(文本(元组元素(r, 1)), std::strerror(ENOENT));
  EXPECT_EQ(文本(禾语_获取当前工作目录()), 真实路径(目录.下("子目录")));
  EXPECT_NE(原处, "");
}

TEST_F(文件系统, 当前目录多深都取得到) {
  std::string 名;
  for (int i = 0; i < 60; ++i) 名 += "深";  // 一百八十字节
  切换目录 回来(目录.路径);
  std::string 期望 = 真实路径(目录.路径);
  // Each level adds a slash and 180 bytes, so 30 levels add 5430, more than the 4096 bytes Linux
  // accepts in one path argument. The descent therefore takes one relative step at a time.
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(mkdir(名.c_str(), 0755), 0);
    ASSERT_EQ(chdir(名.c_str()), 0);
    期望 += "/" + 名;
  }
  ASSERT_GT(期望.size(), 4096u);
  EXPECT_EQ(文本(禾语_获取当前工作目录()), 期望);
  EXPECT_EQ(爻与串(禾语_尝试获取当前工作目录()), std::make_pair(true, 期望));
}

TEST_F(文件系统, 当前目录被删掉时) {
  std::string 子 = 目录.下("将删");
  mkdir(子.c_str(), 0755);
  切换目录 回来(子);
  ASSERT_EQ(rmdir(子.c_str()), 0);
  EXPECT_EQ(爻与串(禾语_尝试获取当前工作目录()), std::make_pair(false, std::string()));
  EXPECT_EXIT(禾语_获取当前工作目录(), ExitedWithCode(1), "^无法获取当前工作目录\n$");
}

TEST_F(文件系统, 不中止的列目录) {
  写入(目录.下("文件"), "x");
  mkdir(目录.下("锁着").c_str(), 0755);
  写入(目录.下("锁着/里面"), "");
  值 r = 禾语_尝试列出文件夹(路径值(目录.路径));
  ASSERT_TRUE(取爻(元组元素(r, 0)));
  EXPECT_EQ(排序(数组文本(元组元素(r, 1))), (std::vector<std::string>{".", "..", "文件", "锁着"}));
  for (auto 名 : {"没有", "文件"}) {
    r = 禾语_尝试列出文件夹(路径值(目录.下(名)));
    EXPECT_FALSE(取爻(元组元素(r, 0))) << 名;
    // On failure the second item is still a proper array with count 0.
    EXPECT_EQ(取整数(元组元素(元组元素(r, 1), 1)), 0);
  }
  // An ordinary user must be able to pass through the outer folder. Otherwise the failure below
  // would come from there and not from 锁着.
  chmod(目录.路径.c_str(), 0755);
  chmod(目录.下("锁着").c_str(), 0);
  std::string 锁着 = 目录.下("锁着");
  EXPECT_EXIT(
      {
        降为普通用户();
        std::exit(取爻(元组元素(禾语_尝试列出文件夹(路径值(锁着)), 0)) ? 1 : 0);
      },
      ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        降为普通用户();
        禾语_同步列出文件夹(路径值(锁着));
      },
      ExitedWithCode(1), "^无法打开文件夹：" + 锁着 + "\n无法读取文件夹\n$");
}

TEST_F(文件系统, 递归创建文件夹) {
  写入(目录.下("文件"), "x");
  // Doubled and trailing slashes are accepted, and an existing folder counts as success. When a
  // regular file is in the way, whether in the middle or at the end, the result is -1 with
  // ENOTDIR.
  EXPECT_EQ(递归创建文件夹(目录.下("甲//乙/丙/").c_str()), 0);
  EXPECT_TRUE(爻(禾语_路径是现存文件夹(路径值(目录.下("甲/乙/丙")))));
  EXPECT_EQ(递归创建文件夹(目录.下("甲/乙").c_str()), 0);
  EXPECT_EQ(递归创建文件夹(目录.下("文件/下").c_str()), -1);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(递归创建文件夹(目录.下("文件").c_str()), -1);
  EXPECT_EQ(errno, ENOTDIR);
}

TEST_F(文件系统, 各处的中止) {
  写入(目录.下("文件"), "x");
  mkdir(目录.下("文件夹").c_str(), 0755);
  const std::string 没有 = 目录.下("没有"), 文件夹 = 目录.下("文件夹"), 文件下 = 目录.下("文件/下/新");
  struct 情形 {
    std::function<void()> 动作;
    std::string 消息;
  };
  const 情形 情形们[] = {
      {[&] { 读文本(没有); }, "无法打开文件：" + 没有 + "\n读取文件失败\n"},
      {[&] { 读文本(文件夹); }, "无法读取文件：" + 文件夹 + "\n读取文件失败\n"},
      {[&] { 读字节(没有); }, "无法打开文件：" + 没有 + "\n读取文件字节串失败\n"},
      {[&] { 写文本(文件夹, "x"); }, "无法打开文件：" + 文件夹 + "\n写入文件失败\n"},
      {[&] { 写字节(文件夹, "x"); }, "无法打开文件：" + 文件夹 + "\n写入文件字节串失败\n"},
      {[&] { 写文本(文件下, "x"); }, "无法递归创建文件夹：" + 文件下 + "\n创建文件夹失败\n"},
      {[&] { 写字节(文件下, "x"); }, "无法递归创建文件夹：" + 文件下 + "\n创建文件夹失败\n"},
      {[&] { 禾语_同步删除文件(路径值(没有)); }, "无法删除文件：" + 没有 + "\n删除文件失败\n"},
      {[&] { 列出(没有); }, "无法打开文件夹：" + 没有 + "\n无法读取文件夹\n"},
      {[&] { 禾语_路径是文件夹(路径值(没有)); }, "无法读取路径状态：" + 没有 + "\n判断路径是否为文件夹失败\n"},
      {[&] { 禾语_路径是普通文件(路径值(没有)); }, "无法读取路径状态：" + 没有 + "\n判断路径是否为普通文件失败\n"},
      {[&] { 禾语_获取文件修改时间(路径值(没有)); }, "无法读取文件状态：" + 没有 + "\n获取文件修改时间失败\n"},
  };
  // Each action is run in a child process, since it ends that process. The anchors require the
  // error stream to hold exactly two lines: the first names the path, the second the operation
  // that failed.
  for (auto &c : 情形们) EXPECT_EXIT(c.动作(), ExitedWithCode(1), "^" + c.消息 + "$") << c.消息;
}

// —— 文件夹印记 ——

namespace {
std::pair<int64_t, bool> 印记(const std::string &目录) {
  值 r = 禾语_文件夹印记(路径值(目录));
  return {取整数(元组元素(r, 0)), 取爻(元组元素(r, 1))};
}

timespec 修改时刻(const std::string &路径) {
  struct stat 状态;
  stat(路径.c_str(), &状态);
#ifdef __APPLE__
  return 状态.st_mtimespec;
#else
  return 状态.st_mtim;
#endif
}

// 等到墙上时间比 路径 的修改时间晚一秒多。
void 等过一秒(const std::string &路径) {
  timespec 改 = 修改时刻(路径), 现在;
  do {
    usleep(20000);
    // The wait ends once the clock is 1.05 seconds past the change, or when the second after next
    // begins. A change at 10.3 ends it after 11.35, one at 10.98 at 12.0.
    clock_gettime(CLOCK_REALTIME, &现在);
  } while (现在.tv_sec < 改.tv_sec + 1 || (现在.tv_sec == 改.tv_sec + 1 && 现在.tv_nsec <= 改.tv_nsec + 50000000));
}

// 印记的表：没动过的文件夹留着印记；每种改动（同一秒里接连几次也是）之后的下一次都换新印记。
// 有变动通知时条目的 chmod 也算；没有通知时第二项为阴，chmod 要上层自己再查。
// 修改时间复原的一行模仿时间粒度粗的文件系统：列目录与其后的改动落在同一个时间上。
void 印记表(bool 有通知) {
  临时目录 目录("印记");
  写入(目录.下("甲"), "");
  std::string 文件夹 = 目录.路径;
  auto [头一个, 属性在内] = 印记(文件夹);
  EXPECT_NE(头一个, 0);
  EXPECT_EQ(属性在内, 有通知);
  等过一秒(文件夹);
  int64_t 上一个 = 印记(文件夹).first;
  // Without notification the first stamp, taken right after a change, may be replaced once a
  // second has passed. Only with notification must it still be the same.
  if (有通知) {
    EXPECT_EQ(上一个, 头一个);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(印记(文件夹).first, 上一个) << "没动过的文件夹留着印记";
  struct 改动 {
    const char *说明;
    std::function<void()> 做;
    bool 只有通知看得见;
  };
  auto 下 = [&](const char *名) { return 文件夹 + "/" + 名; };
  // The rows build on each other: 乙 is created, renamed to 丁 and then deleted, so their order
  // matters.
  const std::vector<改动> 表 = {
      {"新建", [&] { 写入(下("乙"), ""); }, false},
      {"同一秒里再新建", [&] { 写入(下("丙"), ""); }, false},
      {"改名", [&] { rename(下("乙").c_str(), 下("丁").c_str()); }, false},
      {"删掉", [&] { unlink(下("丁").c_str()); }, false},
      {"加上执行权限", [&] { chmod(下("甲").c_str(), 0755); }, true},
      {"换成另一个同名文件夹", [&] {
         // rename can replace a folder only if that folder is empty, so 甲 and 丙 go first. 甲 is
         // created again because the last check needs a regular file.
         unlink(下("甲").c_str()), unlink(下("丙").c_str());
         mkdir((文件夹 + "新").c_str(), 0755), rename((文件夹 + "新").c_str(), 文件夹.c_str());
         写入(下("甲"), "");
       }, false},
  };
  for (const 改动 &项 : 表) {
    项.做();
    int64_t 这个 = 印记(文件夹).first;
    if (项.只有通知看得见 && !有通知) {
      // The stamp may or may not have changed here, so it just becomes the new basis for the next
      // row.
      上一个 = 这个;
      continue;
    }
    EXPECT_NE(这个, 上一个) << 项.说明;
    EXPECT_NE(这个, 0) << 项.说明;
    上一个 = 这个;
  }
  // 列目录时修改时间刚过去不到一秒；其后的改动留下同样的修改时间，过了一秒也得换新印记。
  timespec 改 = 修改时刻(文件夹);
  上一个 = 印记(文件夹).first;
  写入(下("戊"), "");
  // UTIME_OMIT leaves the access time alone, and the second entry puts the old modification time
  // back, which hides the new file from a comparison of times.
  timespec 两个[2] = {{0, UTIME_OMIT}, 改};
  utimensat(AT_FDCWD, 文件夹.c_str(), 两个, 0);
  等过一秒(文件夹);
  int64_t 过后 = 印记(文件夹).first;
  EXPECT_NE(过后, 上一个) << "同一修改时间里的改动";
  等过一秒(文件夹);
  上一个 = 印记(文件夹).first;
  EXPECT_EQ(印记(文件夹).first, 上一个);
  EXPECT_EQ(印记(下("没有")), std::make_pair(int64_t{0}, false));
  EXPECT_EQ(印记(下("甲")).first, 0) << "不是文件夹";
}

进程结果 印记探针(const std::string &用例, const std::map<std::string, std::string> &环境) {
  // The test program starts itself again, so that the changed environment or closed descriptors do
  // not affect the other tests. The DISABLED_ prefix keeps these cases out of a normal run.
  return 运行程序({测试程序路径(), "--gtest_filter=DISABLED_印记探针." + 用例, "--gtest_also_run_disabled_tests"},
                  环境);
}
}  // namespace

TEST(文件夹印记, 有变动通知时) {
#ifdef __linux__
  印记表(true);
#else
  印记表(false);
#endif
}

TEST(文件夹印记, 没有变动通知时) {
  进程结果 r = 印记探针("不用通知", {{"HY_NO_DIR_WATCH", "1"}});
  EXPECT_EQ(r.状态, 0) << r.标准输出 << r.标准错误;
  // A filter that matches nothing also exits with 0, so the output must show that one test really
  // ran.
  EXPECT_NE(r.标准输出.find("[  PASSED  ] 1 test."), std::string::npos) << r.标准输出;
}

// 只剩一个描述符时通知描述符不占它：列目录照样读得出，印记退回身份与修改时间。
TEST(文件夹印记, 描述符快用完时) {
  进程结果 r = 印记探针("描述符快用完", {});
  EXPECT_EQ(r.状态, 0) << r.标准输出 << r.标准错误;
  EXPECT_NE(r.标准输出.find("[  PASSED  ] 1 test."), std::string::npos) << r.标准输出;
}

TEST(DISABLED_印记探针, 不用通知) { 印记表(false); }

TEST(DISABLED_印记探针, 描述符快用完) {
  临时目录 目录("少描述符");
  写入(目录.下("甲"), "");
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  struct rlimit 原来;
  getrlimit(RLIMIT_NOFILE, &原来);
  // A limit of 4 allows the numbers 0 to 3, and with everything from 3 up closed, just one is
  // free. If a watch held it, the listing below could not open the folder. The hard limit stays as
  // it was, so the soft one can be raised again.
  struct rlimit 上限{4, 原来.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &上限), 0);
  auto [头一个, 属性在内] = 印记(目录.路径);
  EXPECT_FALSE(属性在内);
  值 r = 禾语_尝试列出文件夹(路径值(目录.路径));
  ASSERT_TRUE(取爻(元组元素(r, 0)));
  EXPECT_EQ(排序(数组文本(元组元素(r, 1))), (std::vector<std::string>{".", "..", "甲"}));
  等过一秒(目录.路径);
  int64_t 过后 = 印记(目录.路径).first;
  EXPECT_EQ(印记(目录.路径).first, 过后) << "装不上监视的不每次重试";
  // The limit is raised again before 目录 is destroyed, because its destructor starts a shell.
  setrlimit(RLIMIT_NOFILE, &原来);
}
