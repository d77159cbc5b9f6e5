'use strict';
// Starts `scenario_tool lsp` for the line and train descriptions. Everything
// the editor shows (diagnostics, hover, completion, outline, formatting) comes
// from the tool, so that it says exactly what `check` and `explain` say.
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

const kLanguages = ['scenario-line', 'scenario-train'];
let client;

function toolPath() {
  const configured = vscode.workspace.getConfiguration('scenarioTool').get('path');
  return typeof configured === 'string' && configured.trim() !== '' ? configured.trim() : 'scenario_tool';
}

async function start(context) {
  const command = toolPath();
  const serverOptions = { command, args: ['lsp'], transport: TransportKind.stdio };
  const clientOptions = {
    documentSelector: kLanguages.flatMap((language) => [
      { scheme: 'file', language },
      { scheme: 'untitled', language },
    ]),
    // The texts' partners are read from disk; a change there is checked again.
    synchronize: {
      fileEvents: vscode.workspace.createFileSystemWatcher('**/{line,train,*_linea,*_*-}.txt'),
    },
  };
  client = new LanguageClient('scenarioTool', 'scenario_tool', serverOptions, clientOptions);
  try {
    await client.start();
  } catch (err) {
    // A missing or wrong program is the usual cause: name the setting that fixes it.
    client = undefined;
    const detail = err && err.message ? err.message : String(err);
    vscode.window.showErrorMessage(
      `Cannot start "${command} lsp" (${detail}). Set "scenarioTool.path" to the scenario_tool program.`);
  }
  context.subscriptions.push({ dispose: () => stop() });
}

async function stop() {
  const running = client;
  client = undefined;
  if (running) await running.stop();
}

async function activate(context) {
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!event.affectsConfiguration('scenarioTool.path')) return;
      await stop();
      await start(context);
    }));
  await start(context);
}

function deactivate() {
  return stop();
}

module.exports = { activate, deactivate };
