-- Starts `scenario_tool lsp` for the line and train descriptions and attaches
-- every buffer of those file types to it: one server for the session, which
-- pairs the texts itself.
--
--   require('scenario_tool').setup{ cmd = {'scenario_tool', 'lsp'}, debounce_ms = 200 }
--
-- Works with Neovim 0.7 (vim.lsp.start_client) and later (vim.lsp.start).
local M = {}

local kFiletypes = { ['scenario-line'] = true, ['scenario-train'] = true }

local config = nil
local client_id = nil

local function client_config()
  return {
    name = 'scenario_tool',
    cmd = config.cmd,
    -- One server for every folder: it finds each text's partner by name.
    root_dir = vim.loop.cwd(),
    capabilities = config.capabilities or vim.lsp.protocol.make_client_capabilities(),
    init_options = { debounceMs = config.debounce_ms },
    on_init = function(client, result)
      -- 0.7 keeps UTF-16 unless told: the server answers the offsetEncoding
      -- the client offered (see `capabilities`) in its initialize result.
      local encoding = result.offsetEncoding or (result.capabilities or {}).positionEncoding
      if encoding == 'utf-8' or encoding == 'utf-16' or encoding == 'utf-32' then
        client.offset_encoding = encoding
      end
    end,
    on_attach = config.on_attach,
    on_exit = function(code, signal, id)
      if id == client_id then client_id = nil end
      if config.on_exit then config.on_exit(code, signal, id) end
    end,
  }
end

--- Attaches `bufnr` (a line or train description) to the server, starting
--- the server first when none runs.
function M.attach(bufnr)
  if not config or not kFiletypes[vim.bo[bufnr].filetype] then return end
  if vim.lsp.start then
    -- Later versions reuse a client of the same name and root by themselves.
    client_id = vim.lsp.start(client_config(), { bufnr = bufnr })
    return
  end
  if not client_id or not vim.lsp.get_client_by_id(client_id) then
    client_id = vim.lsp.start_client(client_config())
    if not client_id then
      vim.notify('scenario_tool: cannot start ' .. table.concat(config.cmd, ' '), vim.log.levels.ERROR)
      return
    end
  end
  vim.lsp.buf_attach_client(bufnr, client_id)
end

--- The running client's id, or nil.
function M.client_id()
  return client_id
end

--- Lists what changed in the scenario of buffer `bufnr` (0: the current one)
--- since the last commit of its texts, one quickfix entry per change
--- (`:ScenarioDiff`). The server compares the buffers as they stand, saved
--- or not, with `git show HEAD:` of the text and its partner.
function M.diff_against_head(bufnr)
  if not bufnr or bufnr == 0 then bufnr = vim.api.nvim_get_current_buf() end
  local client = client_id and vim.lsp.get_client_by_id(client_id)
  if not client then
    vim.notify('scenario_tool: no server runs for this buffer', vim.log.levels.ERROR)
    return
  end
  local params = { command = 'scenario.diffAgainstHead', arguments = { vim.uri_from_bufnr(bufnr) } }
  local function show(err, result)
    if err then
      vim.notify('scenario_tool: ' .. (err.message or tostring(err)), vim.log.levels.ERROR)
      return
    end
    local items = {}
    for _, change in ipairs(result or {}) do
      items[#items + 1] = {
        filename = vim.uri_to_fname(change.uri),
        lnum = change.range.start.line + 1,
        col = 1,
        text = change.message,
      }
    end
    vim.fn.setqflist({}, ' ', { title = 'scenario changes since HEAD', items = items })
    if #items == 0 then
      vim.notify('scenario_tool: no change since the last commit')
    else
      vim.cmd('copen')
    end
  end
  -- 0.11 and later take the client as a method's own argument.
  if vim.fn.has('nvim-0.11') == 1 then
    client:request('workspace/executeCommand', params, show, bufnr)
  else
    client.request('workspace/executeCommand', params, show, bufnr)
  end
end

--- Options: `cmd` (default {'scenario_tool', 'lsp'}), `debounce_ms` (the
--- server's pause after typing before it checks; default its own 200),
--- `capabilities`, `on_attach`, `on_exit` as for vim.lsp.start_client. To talk
--- in UTF-8 columns, offer them: capabilities.offsetEncoding = {'utf-8', 'utf-16'}.
function M.setup(opts)
  opts = opts or {}
  config = {
    cmd = opts.cmd or { 'scenario_tool', 'lsp' },
    debounce_ms = opts.debounce_ms,
    capabilities = opts.capabilities,
    on_attach = opts.on_attach,
    on_exit = opts.on_exit,
  }
  vim.api.nvim_create_user_command('ScenarioDiff', function() M.diff_against_head(0) end,
    { desc = 'scenario_tool: what changed since the last commit, in the quickfix list' })
  local group = vim.api.nvim_create_augroup('scenario_tool_lsp', { clear = true })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = { 'scenario-line', 'scenario-train' },
    callback = function(args) M.attach(args.buf) end,
  })
  -- Buffers opened before setup.
  for _, bufnr in ipairs(vim.api.nvim_list_bufs()) do
    if vim.api.nvim_buf_is_loaded(bufnr) then M.attach(bufnr) end
  end
end

return M
