// 超文本传输协议客户端：网址与请求的编制、响应的解析，以及对回环服务器（测试自己起的子进程、
// 有 python3 时再加上它的 http.server）的真实请求。
#include "标准库/网络/超文本传输协议.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "测试/系统测试辅助.hpp"

namespace 超 = 标准库::网络::超文本传输协议;

namespace {
constexpr 值 罄 = 无字段构造值(1);

值 标头(const std::string &名, const std::string &值文本) {
  值 名串 = 串(名);
  // Building the second text may collect, so the name waits in slot 60 and is read back from there
  // for the tuple.
  保留格(60) = 名串;
  值 值串 = 串(值文本);
  return 元组(保留格(60), 值串);
}

// 标头列：从后往前接，已建的部分在保留格里。
值 标头列(const std::vector<std::pair<std::string, std::string>> &对们) {
  保留格(61) = 罄;
  for (size_t i = 对们.size(); i-- > 0;) {
    // The header is finished before slot 61 is read, so 构造 gets the tail as it stands after any
    // collection.
    值 头 = 标头(对们[i].first, 对们[i].second);
    保留格(61) = 构造(2, 头, 保留格(61));
  }
  return 保留格(61);
}

// 一次调用里有几个字符串时，先逐个放进保留格 40 起（每次新建都可能回收）。
void 备串(std::initializer_list<std::string> 文本们) {
  // Texts take slots in argument order, four of them filling 40 to 43. The next call overwrites
  // them, so only one batch can be in use at a time.
  int i = 40;
  for (auto &t : 文本们) 保留格(i++) = 串(t);
}

// —— 测试自己起的回环服务器：子进程接受一条连接，按给定的行为应答 ——

std::string 读到标头结束(int 连接) {
  // Stops at the blank line, a closed connection or an error. The result may already contain the
  // first bytes of the body.
  std::string 收到;
  char 缓冲[4096];
  while (收到.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(连接, 缓冲, sizeof 缓冲, 0);
    if (n <= 0) break;
    收到.append(缓冲, static_cast<size_t>(n));
  }
  return 收到;
}

// send may accept only part of the data, so the loop goes on from 已发. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE that would end the child.
void 全部发出(int 连接, const std::string &数据) {
  for (size_t 已发 = 0; 已发 < 数据.size();) {
    ssize_t n = send(连接, 数据.data() + 已发, 数据.size() - 已发, MSG_NOSIGNAL);
    if (n <= 0) return;
    已发 += static_cast<size_t>(n);
  }
}

// Serves a single connection from a forked child that the destructor kills and reaps. Listening
// starts before the fork, so a client can connect as soon as the constructor returns: the kernel
// queues the connection until the child calls accept.
struct 回环服务器 {
  pid_t 进程 = -1;
  int 端口 = 0;

  explicit 回环服务器(std::function<void(int)> 行为) {
    int 听 = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in 地址{};
    地址.sin_family = AF_INET;
    地址.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t 长 = sizeof 地址;
    // The port in 地址 is still 0, so the kernel picks a free one and getsockname reads it back.
    if (bind(听, reinterpret_cast<sockaddr *>(&地址), 长) || listen(听, 4) ||
        getsockname(听, reinterpret_cast<sockaddr *>(&地址), &长))
      std::abort();
    端口 = ntohs(地址.sin_port);
    // Taken before the fork, since getpid in the child would return the child's own number.
    pid_t 测试进程 = getpid();
    进程 = fork();
    if (进程 == 0) {
      随测试进程结束(测试进程);
      int 连接 = accept(听, nullptr, nullptr);
      行为(连接);
      close(连接);
      // _exit skips the exit handlers and buffered output that the child copied from the test
      // program.
      _exit(0);
    }
    // With the parent's copy closed, the listening socket disappears together with the child; 连接被拒
    // depends on this.
    close(听);
  }
  ~回环服务器() {
    // SIGKILL also ends a child still blocked in accept, pause or send, and waitpid then leaves no
    // zombie behind.
    kill(进程, SIGKILL);
    waitpid(进程, nullptr, 0);
  }
  std::string 网址(const std::string &路径 = "/") const { return "http://127.0.0.1:" + std::to_string(端口) + 路径; }
};

// python3 的 http.server，只在回环上，服务 目录；端口从它的第一行输出读出（读不到时为 0）。
struct python服务器 {
  pid_t 进程 = -1;
  int 端口 = 0;
  FILE *输出 = nullptr;

  explicit python服务器(const std::string &目录) {
    int 管道[2];
    if (pipe(管道)) std::abort();
    pid_t 测试进程 = getpid();
    进程 = fork();
    if (进程 == 0) {
      随测试进程结束(测试进程);
      dup2(管道[1], 1);
      close(管道[0]);
      // -u stops Python from holding back the line with the port, and port 0 lets the system
      // choose one.
      execlp("python3", "python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", 目录.c_str(),
             nullptr);
      _exit(127);
    }
    // If the parent kept its write end, fgets would never see the end of the pipe when python3
    // fails to start.
    close(管道[1]);
    输出 = fdopen(管道[0], "r");
    char 行[512] = "";
    while (端口 == 0 && std::fgets(行, sizeof 行, 输出)) std::sscanf(std::strstr(行, "port ") ? std::strstr(行, "port ") : "", "port %d", &端口);
  }
  ~python服务器() {
    kill(进程, SIGTERM);
    waitpid(进程, nullptr, 0);
    std::fclose(输出);
  }
  std::string 网址(const std::string &路径) const { return "http://127.0.0.1:" + std::to_string(端口) + 路径; }
};

bool 有python() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// 回显：按 Content-Length 收完整个请求，原样放进正文。
void 回显请求(int 连接) {
  std::string 请求 = 读到标头结束(连接);
  size_t 长处 = 请求.find("Content-Length: ");
  // The full size is the header block, its 4-byte end mark and the announced body. 16 is the
  // length of "Content-Length: ", and stoul stops at the line end.
  size_t 要 = 请求.find("\r\n\r\n") + 4 + (长处 == std::string::npos ? 0 : std::stoul(请求.substr(长处 + 16)));
  char 缓冲[4096];
  while (请求.size() < 要) {
    ssize_t n = recv(连接, 缓冲, sizeof 缓冲, 0);
    if (n <= 0) break;
    请求.append(缓冲, static_cast<size_t>(n));
  }
  // X-Blank has blanks on both sides of its value, to show that the client removes only the
  // leading ones.
  全部发出(连接, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Blank:   x \r\n\r\n" + 请求);
}

size_t 打开的描述符数() {
  size_t n = 0;
  // F_GETFD fails on a closed number, so this counts the open descriptors below 1024 without
  // opening one itself.
  for (int d = 0; d < 1024; ++d) n += fcntl(d, F_GETFD) != -1;
  return n;
}

struct 响应内容 {
  int64_t 码;
  std::string 原因;
  std::vector<std::pair<std::string, std::string>> 标头们;
  std::string 正文;
};

响应内容 取出(值 响应) {
  响应内容 r{取整数(元组元素(响应, 0)), 文本(元组元素(响应, 1)), {}, 文本(元组元素(响应, 3))};
  for (值 h : 列元素(元组元素(响应, 2))) r.标头们.push_back({文本(元组元素(h, 0)), 文本(元组元素(h, 1))});
  return r;
}

// 请求网址：方法、网址、无标头、正文、超时。
应用结果 请求(const std::string &方法, const std::string &网址, const std::string &正文, int64_t 超时) {
  保留格(50) = 串(方法);
  保留格(51) = 串(网址);
  保留格(52) = 串(正文);
  return 试应用(超::请求网址, {保留格(50), 保留格(51), 罄, 保留格(52), 整数值(超时)});
}
}  // namespace

TEST(超文本传输协议, 解析明文网址) {
  struct 例 {
    std::string 网址, 主机;
    int64_t 端口;
    std::string 目标;
  } 例们[] = {
      {"http://example.com", "example.com", 80, "/"},
      {"http://h:8080/a/b?c=1", "h", 8080, "/a/b?c=1"},
      {"http://h:80/", "h", 80, "/"},
      {"http://主机.中国/路径", "主机.中国", 80, "/路径"},
      {"http://h/a:b", "h", 80, "/a:b"},
  };
  for (auto &e : 例们) {
    值 r = 应用(超::解析明文网址, {串(e.网址)});
    EXPECT_EQ(文本(元组元素(r, 0)), e.主机) << e.网址;
    EXPECT_EQ(取整数(元组元素(r, 1)), e.端口) << e.网址;
    EXPECT_EQ(文本(元组元素(r, 2)), e.目标) << e.网址;
  }
  struct 错例 {
    std::string 网址, 消息;
  } 错例们[] = {
      {"https://h/", "目前只支持以 http:// 开头的明文网址"},
      {"ftp://h", "目前只支持以 http:// 开头的明文网址"},
      {"http://", "网址缺少主机"},
      {"http:///x", "网址缺少主机"},
      {"http://h:0/", "网址端口超出范围"},
      {"http://h:65536", "网址端口超出范围"},
      {"http://h:abc/", "网址端口超出范围"},
  };
  for (auto &e : 错例们) EXPECT_EQ(应用得异常(超::解析明文网址, {串(e.网址)}), e.消息) << e.网址;
}

TEST(超文本传输协议, 编制请求的次序与检查) {
  保留格(0) = 标头列({{"X-A", "1"}, {"Accept", "*/*"}});
  备串({"GET", "h", "/", ""});
  EXPECT_EQ(文本(应用(超::编制请求, {保留格(40), 保留格(41), 整数值(80), 保留格(42), 保留格(0), 保留格(43)})),
            "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\nContent-Length: 0\r\nX-A: 1\r\nAccept: */*\r\n\r\n");
  备串({"POST", "h", "/提交", "正文"});
  // Content-Length counts bytes, so the two characters of 正文 give 6. Host names the port only when
  // it is not 80.
  EXPECT_EQ(文本(应用(超::编制请求, {保留格(40), 保留格(41), 整数值(8080), 保留格(42), 罄, 保留格(43)})),
            "POST /提交 HTTP/1.1\r\nHost: h:8080\r\nConnection: close\r\nContent-Length: 6\r\n\r\n正文");
  EXPECT_EQ(文本(应用(超::主机标头值, {串("h"), 整数值(80)})), "h");
  EXPECT_EQ(文本(应用(超::主机标头值, {串("h"), 整数值(8080)})), "h:8080");
  EXPECT_EQ(文本(应用(超::编制标头们, {罄})), "");
  EXPECT_EQ(文本(应用(超::编制标头, {标头("A", "b c")})), "A: b c\r\n");
  // A line break inside a part would start a header line of its own, so each part that goes into
  // the request head is refused if it contains one.
  struct 错例 {
    std::string 方法, 主机, 目标, 标头名, 标头值, 消息;
  } 错例们[] = {
      {"GET\n", "h", "/", "A", "1", "请求方法和主机中不可含有换行符"},
      {"GET", "h\r", "/", "A", "1", "请求方法和主机中不可含有换行符"},
      {"GET", "h", "/\r\nX: 1", "A", "1", "请求目标中不可含有换行符"},
      {"GET", "h", "/", "A\n", "1", "标头中不可含有换行符"},
      {"GET", "h", "/", "A", "1\r\nEvil: 1", "标头中不可含有换行符"},
      {"GET", "h", "/", "A:B", "1", "标头名称中不可含有冒号"},
  };
  for (auto &e : 错例们) {
    保留格(0) = 标头列({{e.标头名, e.标头值}});
    备串({e.方法, e.主机, e.目标, ""});
    EXPECT_EQ(应用得异常(超::编制请求, {保留格(40), 保留格(41), 整数值(80), 保留格(42), 保留格(0), 保留格(43)}), e.消息)
        << e.消息;
  }
}

TEST(超文本传输协议, 解析响应) {
  // The text is split at the first blank line only; a later one stays in the body. Header values
  // lose leading blanks and tabs but keep trailing ones.
  auto r = 取出(应用(超::解析响应, {串("HTTP/1.1 200 OK\r\nA: 1\r\nB:\t  two \r\n\r\nbody\r\n\r\nmore")}));
  EXPECT_EQ(r.码, 200);
  EXPECT_EQ(r.原因, "OK");
  EXPECT_EQ(r.标头们, (std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"B", "two "}}));
  EXPECT_EQ(r.正文, "body\r\n\r\nmore");
  auto 无标头 = 取出(应用(超::解析响应, {串("HTTP/1.0 404 Not Found\r\n\r\n")}));
  EXPECT_EQ(无标头.码, 404);
  EXPECT_EQ(无标头.原因, "Not Found");
  EXPECT_TRUE(无标头.标头们.empty());
  EXPECT_EQ(无标头.正文, "");
  struct 错例 {
    std::string 响应, 消息;
  } 错例们[] = {
      {"HTTP/1.1 200 OK\r\nA: 1\r\n", "响应中没有标头结束标记"},
      {"\r\n\r\n", "响应状态行缺少协议版本"},
      {"FOO 200 OK\r\n\r\n", "响应状态行缺少协议版本"},
      {"HTTP/1.1\r\n\r\n", "响应状态行缺少状态码"},
      {"HTTP/1.1 200\r\n\r\n", "响应状态行缺少原因短语"},
      {"HTTP/1.1 99 Low\r\n\r\n", "响应状态码超出范围"},
      {"HTTP/1.1 600 High\r\n\r\n", "响应状态码超出范围"},
      {"HTTP/1.1 200 OK\r\nbad\r\n\r\n", "无效响应标头：bad"},
      // 消息要拼一个大串（会回收）：抛出的闭包不能先于它求出。
      {"HTTP/1.1 200 OK\r\n" + std::string(600000, 'x') + "\r\n\r\n", "无效响应标头：" + std::string(600000, 'x')},
      {"HTTP/1.1 200 OK\r\n" + std::string(1500000, 'y') + "\r\n\r\n", "无效响应标头：" + std::string(1500000, 'y')},
  };
  // EXPECT_TRUE on a comparison keeps texts of over a million bytes out of the failure report.
  for (auto &e : 错例们) EXPECT_TRUE(应用得异常(超::解析响应, {串(e.响应)}) == e.消息) << e.响应.substr(0, 60);
}

TEST(超文本传输协议, 文本小工具) {
  auto 片们 = [](值 v) {
    std::vector<std::string> 结果们;
    for (值 x : 列元素(v)) 结果们.push_back(文本(x));
    return 结果们;
  };
  auto 分 = [&](const std::string &分隔符, const std::string &文本值) {
    备串({分隔符, 文本值});
    return 片们(应用(超::按字符串分隔, {保留格(40), 保留格(41)}));
  };
  // A separator at the end gives an empty last piece, and an empty text gives one empty piece, not
  // an empty list.
  EXPECT_EQ(分(",", "a,b,"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(分("ab", "xabyab"), (std::vector<std::string>{"x", "y", ""}));
  EXPECT_EQ(分("\r\n", ""), (std::vector<std::string>{""}));
  备串({"", "x"});
  EXPECT_EQ(应用得异常(超::按字符串分隔, {保留格(40), 保留格(41)}), "分隔符不可为空");
  EXPECT_EQ(文本(应用(超::去除开头空白, {串(" \t x \t")})), "x \t");
  EXPECT_EQ(文本(应用(超::去除开头空白, {串(" \t")})), "");
  EXPECT_TRUE(取爻(应用(超::含换行吗, {串("a\rb")})));
  EXPECT_TRUE(取爻(应用(超::含换行吗, {串("a\n")})));
  EXPECT_FALSE(取爻(应用(超::含换行吗, {串("ab")})));
  EXPECT_EQ(应用得异常(超::中止为, {串("停")}), "停");
}

TEST(超文本传输协议, 向回环服务器请求) {
  回环服务器 服(回显请求);
  应用结果 r = 请求("POST", 服.网址("/路?q=1"), "数据", 5000);
  ASSERT_FALSE(r.异常) << *r.异常;
  auto 响 = 取出(r.返回值);
  EXPECT_EQ(响.码, 200);
  EXPECT_EQ(响.原因, "OK");
  EXPECT_EQ(响.标头们, (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "text/plain"}, {"X-Blank", "x "}}));
  // The echoed body shows the exact bytes that went over the connection.
  EXPECT_EQ(响.正文, "POST /路?q=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(服.端口) +
                        "\r\nConnection: close\r\nContent-Length: 6\r\n\r\n数据");
}

TEST(超文本传输协议, 慢慢滴的服务器) {
  回环服务器 服([](int 连接) {
    读到标头结束(连接);
    std::string 响应 = "HTTP/1.1 201 Created\r\nA: b\r\n\r\n" + std::string(300, 'z');
    // Sending byte by byte makes the client put the status line, headers and body together from
    // many small reads.
    for (char c : 响应) {
      全部发出(连接, std::string(1, c));
      usleep(200);
    }
  });
  保留格(0) = 串(服.网址());
  应用结果 r = 试应用(超::获取, {保留格(0)});
  ASSERT_FALSE(r.异常) << *r.异常;
  auto 响 = 取出(r.返回值);
  EXPECT_EQ(响.码, 201);
  EXPECT_EQ(响.原因, "Created");
  EXPECT_EQ(响.正文, std::string(300, 'z'));
}

// The status line "HTTP/1.1 abc" fails on its absent reason phrase before the code is checked as a
// number.
TEST(超文本传输协议, 服务器的各种毛病) {
  struct 例 {
    const char *名;
    std::function<void(int)> 行为;
    std::string 消息;
  } 例们[] = {
      {"提前关闭", [](int 连接) { 读到标头结束(连接); }, "响应中没有标头结束标记"},
      {"状态行坏", [](int 连接) { 读到标头结束(连接); 全部发出(连接, "HTTP/1.1 abc\r\n\r\n"); }, "响应状态行缺少原因短语"},
      {"状态码越界", [](int 连接) { 读到标头结束(连接); 全部发出(连接, "HTTP/1.1 700 X\r\n\r\n"); }, "响应状态码超出范围"},
      {"从不应答", [](int) { pause(); }, "网络操作超时"},
  };
  for (auto &e : 例们) {
    回环服务器 服(e.行为);
    // Counted once the server object exists, so only descriptors left open by the request can
    // change the number.
    size_t 之前 = 打开的描述符数();
    应用结果 r = 请求("GET", 服.网址(), "", 300);
    ASSERT_TRUE(r.异常) << e.名;
    EXPECT_EQ(*r.异常, e.消息) << e.名;
    // 失败的请求也关掉自己的套接字。
    EXPECT_EQ(打开的描述符数(), 之前) << e.名;
  }
}

// 不停地发 头 之后的 段，直到对方关掉连接。
std::function<void(int)> 无尽地发(std::string 头, std::string 段) {
  // Both texts are captured by value because the returned function outlives this call. Blocks
  // after the first are cut behind 头, so the peer sees 头 once and then an unbroken run of whole 段.
  return [头, 段](int 连接) {
    读到标头结束(连接);
    std::string 块 = 头;
    while (块.size() < 65536) 块 += 段;
    for (bool 首块 = true;; 首块 = false) {
      const std::string &这块 = 首块 ? 块 : 块.substr(头.size());
      if (send(连接, 这块.data(), 这块.size(), MSG_NOSIGNAL) <= 0) return;
    }
  };
}

// 不怀好意的服务器：无尽的标头行、无尽的标头块在上限处就出错（不先把内存撑大）；
// 连接关了正文却没收全（短于 Content-Length、分块传输没到最后一块）是失败，不是成功。
TEST(超文本传输协议, 不怀好意的服务器) {
  auto 应答 = [](std::string 响应) {
    return [响应](int 连接) {
      // The request is read first, because closing a socket with unread data can reset the
      // connection and lose the response.
      读到标头结束(连接);
      全部发出(连接, 响应);
    };
  };
  // A chunked body is complete only when the zero chunk and the empty line after it have arrived:
  // ending at "0\r\n" still fails.
  struct 例 {
    const char *名;
    std::function<void(int)> 行为;
    std::string 消息;
  } 例们[] = {
      {"无尽的标头行", 无尽地发("HTTP/1.1 200 OK\r\nX: ", "a"), "无效响应标头：一行超过 65536 字节"},
      {"无尽的状态行", 无尽地发("HTTP/1.1 200 ", "b"), "无效响应标头：一行超过 65536 字节"},
      {"无尽的标头块", 无尽地发("HTTP/1.1 200 OK\r\n", "X-Y: z\r\n"), "无效响应标头：标头部分超过 1048576 字节"},
      {"正文短于长度", 应答("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nhello"),
       "响应正文不完整：Content-Length 为 1000，只收到 5 字节"},
      {"长度不分大小写", 应答("HTTP/1.1 200 OK\r\ncontent-length:  6 \r\n\r\nhello"),
       "响应正文不完整：Content-Length 为 6，只收到 5 字节"},
      {"分块被截断", 应答("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"),
       "响应正文不完整：分块传输在最后一块之前中断"},
      {"分块中途截断", 应答("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\nhello"),
       "响应正文不完整：分块传输在最后一块之前中断"},
      {"分块缺末尾空行", 应答("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n"),
       "响应正文不完整：分块传输在最后一块之前中断"},
  };
  for (auto &e : 例们) {
    回环服务器 服(e.行为);
    应用结果 r = 请求("GET", 服.网址(), "", 5000);
    ASSERT_TRUE(r.异常) << e.名;
    EXPECT_EQ(*r.异常, e.消息) << e.名;
  }
  // 收全了的照旧：正文原样交出（分块的不解码）；HEAD 与 204 的响应没有正文。
  struct 好例 {
    // Bytes beyond Content-Length are kept: 2 are announced, yet hello comes back whole. A length
    // that is not a number is ignored. Chunk extensions, upper-case sizes (A is 10 bytes) and
    // trailers are accepted. In the last row the 3 bytes of "X: " and 65533 letters make a line of
    // exactly 65536, the longest allowed.
    const char *名, *方法;
    std::string 响应, 正文;
  } 好例们[] = {
      {"长度相符", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
      {"长度之外还有", "GET", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", "hello"},
      {"分块完整", "GET",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n5;x=1\r\nhello\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n",
       "5;x=1\r\nhello\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n"},
      {"HEAD", "HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", ""},
      {"204", "GET", "HTTP/1.1 204 No Content\r\nContent-Length: 1000\r\n\r\n", ""},
      {"长度不是数", "GET", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nhi", "hi"},
      {"标头行恰到上限", "GET", "HTTP/1.1 200 OK\r\nX: " + std::string(65533, 'a') + "\r\n\r\nok", "ok"},
  };
  for (auto &e : 好例们) {
    回环服务器 服(应答(e.响应));
    应用结果 r = 请求(e.方法, 服.网址(), "", 5000);
    ASSERT_FALSE(r.异常) << e.名 << "：" << *r.异常;
    EXPECT_EQ(取出(r.返回值).正文, e.正文) << e.名;
  }
}

TEST(超文本传输协议, 连接被拒) {
  int 端口;
  {
    // The server is destroyed at the end of this block, before the request, so nothing listens on
    // the remembered port any more.
    回环服务器 服([](int) {});
    端口 = 服.端口;
  }
  应用结果 r = 请求("GET", "http://127.0.0.1:" + std::to_string(端口) + "/", "", 1000);
  ASSERT_TRUE(r.异常);
  EXPECT_EQ(*r.异常, std::string("完成连接失败：") + std::strerror(ECONNREFUSED));
}

// 独立的真服务器：python3 的 http.server，只在回环上。
TEST(超文本传输协议, 向python的http服务器获取文件) {
  // 持续集成里没有 python3 算失败，不能悄悄跳过。
  if (!有python()) {
    if (std::getenv("CI")) FAIL() << "持续集成环境缺少 python3";
    GTEST_SKIP() << "没有 python3";
  }
  临时目录 目录("http");
  std::string 内容;
  // 7 and 256 share no factor, so the pattern runs through all 256 byte values, including zero and
  // line breaks.
  for (int i = 0; i < 20000; ++i) 内容 += static_cast<char>((i * 7) % 256);
  写入(目录.下("data.bin"), 内容);
  python服务器 服(目录.路径);
  ASSERT_GT(服.端口, 0);
  保留格(0) = 串(服.网址("/data.bin"));
  应用结果 r = 试应用(超::获取, {保留格(0)});
  ASSERT_FALSE(r.异常) << *r.异常;
  auto 响 = 取出(r.返回值);
  EXPECT_EQ(响.码, 200);
  EXPECT_EQ(响.原因, "OK");
  EXPECT_TRUE(响.正文 == 内容) << "正文长 " << 响.正文.size();
  保留格(0) = 串(服.网址("/没有这个文件"));
  // A 404 is an ordinary response with its own code, not an exception.
  EXPECT_EQ(取出(应用(超::获取, {保留格(0)})).码, 404);
}

// 探针：起好两种服务器后被 SIGKILL 杀掉，如同测试程序中途崩溃（由下面的用例重跑本程序时执行）。
TEST(DISABLED_服务器探针, 起好服务器后被杀) {
  回环服务器 不应答([](int) { pause(); });
  std::optional<python服务器> 真服务器;
  if (有python()) {
    真服务器.emplace(".");
    ASSERT_GT(真服务器->端口, 0);
  }
  // SIGKILL runs no destructors, so neither server is stopped by its own object.
  kill(getpid(), SIGKILL);
}

#ifdef __linux__
// 测试进程中途被杀，它起的服务器跟着死：本进程当收养者，孤儿会成为本进程的子进程。
TEST(超文本传输协议, 测试程序被杀时不留下服务器) {
  临时目录 目录("http");
  std::string 程序 = 测试程序路径();
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  pid_t 探针 = fork();
  if (探针 == 0) {
    int 空 = open("/dev/null", O_RDWR);
    dup2(空, 1);
    dup2(空, 2);
    // The probe's Python server serves the current directory, so the probe first moves to the
    // temporary one.
    if (chdir(目录.路径.c_str()) != 0) _exit(126);
    execl(程序.c_str(), 程序.c_str(), "--gtest_filter=DISABLED_服务器探针.*", "--gtest_also_run_disabled_tests",
          nullptr);
    _exit(126);
  }
  int 状态 = 0;
  waitpid(探针, &状态, 0);
  // Any other ending, such as status 126 after a failed exec, means the probe never reached its
  // kill, and the check for leftovers would prove nothing.
  EXPECT_TRUE(WIFSIGNALED(状态) && WTERMSIG(状态) == SIGKILL) << "探针状态 " << 状态;
  // 被杀的服务器成了本进程的僵尸，收掉；十秒还没死的由 pgrep 列出。
  for (int i = 0; i < 1000 && !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD); ++i) usleep(10000);
  // pgrep -P lists the children of this process and leaves itself out, so empty output means no
  // server survived.
  进程结果 r = 运行程序({"/usr/bin/env", "pgrep", "-P", std::to_string(getpid())});
  EXPECT_EQ(r.标准输出, "") << "留下的服务器进程";
  std::istringstream 留下的(r.标准输出);
  for (pid_t 进程; 留下的 >> 进程;) {
    kill(进程, SIGKILL);
    waitpid(进程, nullptr, 0);
  }
  // Later tests in this process should not inherit orphans, so the setting is taken back.
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}
#endif
