// What the terminal needs to start the agent so that it connects back.

#include "host/app.h"
#include "ide/ide.h"
#include "ide/json_text.h"
#include "os/private_files.h"
#include "ide/shared_state.h"
#include "base/utf8.h"

namespace oradel::ide {
namespace {

constexpr std::string_view kSystemPrompt =
    "Ты работаешь в редакторе блочного markdown-документа \"Oradel\". Тебе доступны MCP-инструменты сервера `oradel` "
    "для получения live-контекста:\n"
    "\n"
    "- `mcp__oradel__getCurrentDocument` - полный markdown текущего документа\n"
    "- `mcp__oradel__getCurrentSelection` - текст, выделенный пользователем в редакторе\n"
    "- `mcp__oradel__getOpenEditors` - список открытых файлов\n"
    "- `mcp__oradel__getWorkspaceFolders` - папки рабочего пространства\n"
    "\n"
    "ВАЖНО: когда пользователь говорит \"этот документ\", \"выделение\", \"то что я выделил\", \"текущий текст\", "
    "\"файл который я редактирую\" или похожее - ОБЯЗАТЕЛЬНО вызови соответствующий инструмент чтобы получить "
    "актуальный контекст. Не отвечай по памяти и не проси пользователя вставить текст - инструменты дают живое "
    "состояние редактора.";

}  // namespace

// The shared state is a real object, not a null pointer, so ide_mcp_config_path reads its token
// the same way as for a started endpoint.
IdeHandle disabled_handle() { return IdeHandle{{}, std::make_shared<IdeSharedState>(std::string()), 0}; }

// The view points at a string literal, so it stays valid for the life of the process.
std::string_view ide_system_prompt() { return kSystemPrompt; }

// Each inner pair starts with a string, so the braces build a JSON object, not an array. The port
// goes out as text: 51234 becomes "51234".
nlohmann::json ide_env(const IdeHandle& handle) {
    return {
        {"CLAUDE_CODE_SSE_PORT", std::to_string(handle.port)},
        {"ENABLE_IDE_INTEGRATION", "true"},
        {"TERMINAL_EMULATOR", "JetBrains-JediTerm"},
    };
}

std::uint16_t ide_port(const IdeHandle& handle) { return handle.port; }

// Each call writes the file again from the handle it is given, so a path answered earlier names a
// file holding the latest port and token. The folder is made before the file that goes into it,
// and the first step that fails ends the call with its error.
Result<std::string> ide_mcp_config_path(host::App& app, const IdeHandle& handle) {
    const std::filesystem::path folder = app.local_data_dir();
    // With an empty folder the file path below would be the relative "mcp-config.json", landing in
    // the current directory.
    if (folder.empty()) return fail("unknown path");
    if (auto made = os::create_private_folders(folder); !made) return fail(made.error());
    const std::filesystem::path file = folder / "mcp-config.json";

    // The agent sends the token with every POST; the layout is the fixed
    // two-space form with keys in ascending order.
    const std::string token = compact_json(handle.shared ? handle.shared->auth_token() : std::string());
    const std::string url = "http://127.0.0.1:" + std::to_string(handle.port) + "/mcp";
    // The token comes from compact_json with its own quotes and escapes, so none are added around
    // it; a null shared state gives "". The url is plain text that needs no escaping, so its
    // quotes stand in the literals.
    const std::string text =
        "{\n"
        "  \"mcpServers\": {\n"
        "    \"oradel\": {\n"
        "      \"headers\": {\n"
        "        \"x-claude-code-ide-authorization\": " +
        token +
        "\n"
        "      },\n"
        "      \"type\": \"http\",\n"
        "      \"url\": \"" +
        url +
        "\"\n"
        "    }\n"
        "  }\n"
        "}";
    if (auto written = os::write_private_file(file, text); !written) return fail(written.error());
    return base::decode_utf8_lossy(file.string());
}

}  // namespace oradel::ide
