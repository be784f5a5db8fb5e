#include "标准库/控制.hpp"

namespace 标准库::汇集::控制 {
禾语模块单元(控制定义表)

禾语模块初始化(控制定义表)
}  // namespace 标准库::汇集::控制
