/*
 * Gives the rule syntax help as one fixed Chinese text: the tokens any rule may write into a name,
 * and the group references a regex rule's replacement may use.
 */
#include "plan/rule_help.h"

namespace netdisk {

// Built from adjacent literals that are joined at compile time; each line ends in "\n" except the
// last.
std::string ruleSyntaxHelp() {
  return "任何规则写进文件名的文字里都可用：\n"
         "  ${start=1,increment=1,padding=2}  计数器：从 1 开始，每个加 1，补足 2 位：01、02……\n"
         "  三项都可省略：${} 即 1、2、3……；${start=10} 即 10、11、12……\n"
         "  加上 reset=folder：每个文件夹重新从头计数，如 ${start=1,reset=folder}\n"
         "  按列表显示的顺序计数（点列标题排序后按新顺序）。\n"
         "  ${date:mtime:%Y-%m-%d}  文件的日期（本地时间）：mtime 修改时间、ctime 创建时间、\n"
         "    localMtime、localCtime 本地的修改、创建时间；格式用 %Y %m %d %H %M %S（%% 即 %）；\n"
         "    ${date} 即 ${date:mtime:%Y-%m-%d}。网盘没给出这个时间的文件不改名，并说明原因。\n"
         "  ${parent}  文件所在文件夹的名称\n"
         "  ${ext}     扩展名（小写，不带点；没有扩展名时为“无扩展名”）\n"
         "正则表达式规则的“换成”里：\n"
         "  $1、$2……  第 1、2……个括号组匹配到的文字\n"
         "  ${名字}    命名组 (?<名字>……) 匹配到的文字（与 ${parent}、${ext} 同名时用组）\n"
         "  $$         一个 $";
}

}  // namespace netdisk
