Content-Length: 133

{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{},"initializationOptions":{"debounceMs":0}}}Content-Length: 210

{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/X_linea.txt","languageId":"scenario-line","version":1,"text":"[generale]\r\nlunghezza percorso, 1000\r\n[fine]\r\n"}}}Content-Length: 167

{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"untitled:1","languageId":"scenario-train","version":1,"text":"velocita, 0, 12.5\n"}}}Content-Length: 168

{"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/X_linea.txt","version":2},"contentChanges":[{"text":"[generale]\nő\n"}]}}Content-Length: 137

{"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:1"},"position":{"line":0,"character":1}}}Content-Length: 44

{"jsonrpc":"2.0","id":3,"method":"shutdown"}Content-Length: 33

{"jsonrpc":"2.0","method":"exit"}